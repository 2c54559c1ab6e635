// Small tetrahedral meshes decoded from fuzz bytes: boxes of valid
// tetrahedra, single tetrahedra, arbitrary soups, and boxes with one fault
// put in (a corner swap, an index past the end, a non-finite position, a face
// shared by three tetrahedra).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "array_records.hpp"
#include "byte_reader.hpp"
#include "vossic.h"

namespace fuzz {

struct TetrahedralShape {
  std::vector<VossicVector3> positions;
  std::vector<std::uint32_t> tetrahedrons;  // 4 per tetrahedron

  std::size_t tetrahedron_count() const { return tetrahedrons.size() / 4; }
  VossicTetrahedralMeshView view() const {
    return {positions.data(), positions.size(), tetrahedrons.data(), tetrahedron_count()};
  }
};

// A tetrahedral mesh view over `shape`, each array in a decoded form. The
// count is of whole tetrahedra; an oversized count stays oversized.
inline VossicTetrahedralMeshView decode_view(const TetrahedralShape& shape, ByteReader& in) {
  VossicTetrahedralMeshView view{};
  lend_as(shape.positions, decode_form(in), view.positions, view.position_count);
  std::size_t indices = 0;
  lend_as(shape.tetrahedrons, decode_form(in), view.tetrahedrons, indices);
  view.tetrahedron_count = indices == shape.tetrahedrons.size() ? shape.tetrahedron_count() : indices;
  return view;
}

inline double orientation(const VossicVector3* p, const std::uint32_t* t) {
  const VossicVector3 a = p[t[0]], b = p[t[1]], c = p[t[2]], d = p[t[3]];
  const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
  const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
  const double wx = d.x - a.x, wy = d.y - a.y, wz = d.z - a.z;
  return ux * (vy * wz - vz * wy) + uy * (vz * wx - vx * wz) + uz * (vx * wy - vy * wx);
}

// nx by ny by nz cells of size `cell` from `low`, six tetrahedra per cell
// along its main diagonal, each turned to a negative orientation value.
inline TetrahedralShape box_shape(VossicVector3 low, double cell, int nx, int ny, int nz) {
  static const int permutations[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  TetrahedralShape shape;
  for (int k = 0; k <= nz; ++k)
    for (int j = 0; j <= ny; ++j)
      for (int i = 0; i <= nx; ++i) shape.positions.push_back({low.x + cell * i, low.y + cell * j, low.z + cell * k});
  const auto node = [&](const int at[3]) { return static_cast<std::uint32_t>(at[0] + (nx + 1) * (at[1] + (ny + 1) * at[2])); };
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i)
        for (const auto& permutation : permutations) {
          int at[3] = {i, j, k};
          std::uint32_t t[4];
          t[0] = node(at);
          for (int s = 0; s < 3; ++s) {
            ++at[permutation[s]];
            t[s + 1] = node(at);
          }
          if (orientation(shape.positions.data(), t) > 0) std::swap(t[2], t[3]);
          shape.tetrahedrons.insert(shape.tetrahedrons.end(), t, t + 4);
        }
  return shape;
}

// `extreme` is set when a coordinate left its bounded range (see ByteReader).
// A box has at most `most_cells` cells along its first axis and
// `most_side_cells` along the other two (1 or 2 each; the bytes read are the
// same whatever the bounds, so an input decodes alike under other bounds).
inline TetrahedralShape decode_shape(ByteReader& in, bool& extreme, int most_cells = 2, int most_side_cells = 2) {
  const std::uint32_t kind = in.below(5);
  if (kind == 0 || kind == 4) {
    const VossicVector3 low{in.number(-4, 4, extreme), in.number(-4, 4, extreme), in.number(-4, 4, extreme)};
    const double cell = in.number(0.05, 1.0, extreme);
    const int nx = std::min<int>(1 + in.below(2), most_cells);
    const int ny = std::min<int>(1 + in.below(2), most_side_cells);
    const int nz = std::min<int>(1 + in.below(2), most_side_cells);
    TetrahedralShape shape = box_shape(low, cell, nx, ny, nz);
    if (kind == 0 || shape.tetrahedrons.empty()) return shape;
    // One fault put into an otherwise valid box.
    const std::size_t t = in.below(static_cast<std::uint32_t>(shape.tetrahedron_count()));
    switch (in.below(5)) {
      case 0: std::swap(shape.tetrahedrons[4 * t + 1], shape.tetrahedrons[4 * t + 2]); break;
      case 1: shape.tetrahedrons[4 * t + in.below(4)] = static_cast<std::uint32_t>(shape.positions.size()) + in.u8(); break;
      case 2: shape.positions[in.below(static_cast<std::uint32_t>(shape.positions.size()))].y =
                  in.u8() % 2 ? std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::infinity();
        break;
      case 3:  // the same tetrahedron twice more: its faces are shared by three
        for (int copy = 0; copy < 2; ++copy)
          shape.tetrahedrons.insert(shape.tetrahedrons.end(), shape.tetrahedrons.begin() + 4 * t,
                                    shape.tetrahedrons.begin() + 4 * t + 4);
        break;
      default: shape.positions[shape.tetrahedrons[4 * t]] = shape.positions[shape.tetrahedrons[4 * t + 1]]; break;
    }
    return shape;
  }
  if (kind == 1) {
    const double s = in.number(0.01, 2.0, extreme);
    const VossicVector3 o{in.number(-4, 4, extreme), in.number(-4, 4, extreme), in.number(-4, 4, extreme)};
    return {{o, {o.x + s, o.y, o.z}, {o.x, o.y, o.z + s}, {o.x, o.y + s, o.z}}, {0, 1, 2, 3}};
  }
  // An arbitrary soup of up to 8 positions and 5 tetrahedra.
  TetrahedralShape shape;
  const std::uint32_t count = in.below(9);
  for (std::uint32_t i = 0; i < count; ++i)
    shape.positions.push_back({in.number(-2, 2, extreme), in.number(-2, 2, extreme), in.number(-2, 2, extreme)});
  const std::uint32_t tetrahedra = in.below(6);
  for (std::uint32_t i = 0; i < 4 * tetrahedra; ++i) shape.tetrahedrons.push_back(in.below(count + 2));
  return shape;
}

}  // namespace fuzz
