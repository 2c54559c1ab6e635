// Small polygon surfaces decoded from fuzz bytes: a closed cube of quads
// (sometimes with a face turned over), one open square, or an arbitrary soup
// of up to 8 positions and 5 polygons of up to 7 corners.
#pragma once

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "array_records.hpp"
#include "byte_reader.hpp"
#include "vossic.h"

namespace fuzz {

struct PolygonSurface {
  std::vector<VossicVector3> positions;
  std::vector<std::uint32_t> sizes;
  std::vector<std::uint32_t> corners;

  // The longest side of the box around the finite positions (0 when none).
  double span() const {
    double low[3] = {INFINITY, INFINITY, INFINITY}, high[3] = {-INFINITY, -INFINITY, -INFINITY}, most = 0;
    for (const VossicVector3& p : positions) {
      const double c[3] = {p.x, p.y, p.z};
      for (int k = 0; k < 3; ++k)
        if (std::isfinite(c[k])) low[k] = std::fmin(low[k], c[k]), high[k] = std::fmax(high[k], c[k]);
    }
    for (int k = 0; k < 3; ++k)
      if (high[k] >= low[k]) most = std::fmax(most, high[k] - low[k]);
    return most;
  }
};

// A closed cube of six quads around the origin, sometimes with a face turned over.
inline void decode_quad_cube(ByteReader& in, bool& extreme, PolygonSurface& s) {
  const double h = in.number(0.01, 2, extreme);
  for (int i = 0; i < 8; ++i) s.positions.push_back({i & 1 ? h : -h, i & 2 ? h : -h, i & 4 ? h : -h});
  static const std::uint32_t kQuads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                             {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& q : kQuads) {
    s.sizes.push_back(4);
    s.corners.insert(s.corners.end(), q, q + 4);
  }
  if (in.below(4) == 0) std::swap(s.corners[4 * in.below(6) + 1], s.corners[4 * in.below(6) + 3]);
}

// Fewer than `position_limit` arbitrary positions and up to 5 polygons of up
// to 7 corners, each corner an index up to one past the last position.
inline void decode_polygon_soup(ByteReader& in, bool& extreme, std::uint32_t position_limit, PolygonSurface& s) {
  const std::uint32_t count = in.below(position_limit);
  for (std::uint32_t i = 0; i < count; ++i)
    s.positions.push_back({in.number(-2, 2, extreme), in.number(-2, 2, extreme), in.number(-2, 2, extreme)});
  const std::uint32_t polygons = in.below(6);
  for (std::uint32_t p = 0; p < polygons; ++p) {
    const std::uint32_t size = in.below(8);
    s.sizes.push_back(size);
    for (std::uint32_t k = 0; k < size; ++k) s.corners.push_back(in.below(count + 1));
  }
}

inline PolygonSurface decode_polygons(ByteReader& in, bool& extreme) {
  PolygonSurface s;
  switch (in.below(3)) {
    case 0: decode_quad_cube(in, extreme, s); break;
    case 1: {
      const double h = in.number(0.01, 2, extreme);
      s.positions = {{0, 0, 0}, {h, 0, 0}, {h, 0, h}, {0, 0, h}};
      s.sizes = {4};
      s.corners = {0, 3, 2, 1};
      break;
    }
    default: decode_polygon_soup(in, extreme, 9, s);
  }
  if (!s.positions.empty() && in.below(4) == 0)
    s.positions[in.below(static_cast<std::uint32_t>(s.positions.size()))].y = in.number(-2, 2, extreme);
  return s;
}

inline VossicPolygonMeshView polygon_view(const PolygonSurface& s, ByteReader& in) {
  VossicPolygonMeshView view{};
  lend_as(s.positions, decode_form(in), view.positions, view.position_count);
  lend_as(s.sizes, decode_form(in), view.polygon_sizes, view.polygon_size_count);
  lend_as(s.corners, decode_form(in), view.polygon_vertices, view.polygon_vertex_count);
  return view;
}

}  // namespace fuzz
