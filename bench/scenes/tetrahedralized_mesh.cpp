/*
 * Meshes a closed cage through the library's C interface and supplies passes that move a mesh,
 * renumber it or measure it. The passes share no state: each reads its input by const reference
 * and returns a new value, so they can be chained. Renumbering changes what a node index means, so
 * indices taken from a mesh before spatially_ordered don't fit its result.
 */
#include "scenes/tetrahedralized_mesh.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "scenes/scene.hpp"

namespace vossic::bench {

BoxMesh tetrahedralized_mesh(const vossic_bench::Cage& cage, double maximum_edge_length) {
  // The view borrows the cage's arrays and passes the triangles as one flat run of indices, so the
  // cage must hold at least one triangle and outlive the call below.
  const VossicTriangleMeshView view{cage.points.data(), cage.points.size(), &cage.triangles[0][0],
                                    cage.triangles.size()};
  VossicTetrahedralizeParameters parameters{};
  parameters.maximum_edge_length = maximum_edge_length;
  check(vossic_anisotropy_default(&parameters.first_anisotropy), "vossic_anisotropy_default");
  check(vossic_anisotropy_default(&parameters.second_anisotropy), "vossic_anisotropy_default");
  VossicTetrahedralization* made = nullptr;
  check(vossic_tetrahedralize(&view, &parameters, nullptr, &made), "vossic_tetrahedralize");
  // Frees the library's result on every way out, including when a later step throws; the arrays
  // are copied into the mesh before that happens.
  const std::unique_ptr<VossicTetrahedralization, void (*)(VossicTetrahedralization*)> owner(
      made, vossic_tetrahedralization_destroy);
  VossicTetrahedralizationView result{};
  check(vossic_tetrahedralization_view(made, &result), "vossic_tetrahedralization_view");
  BoxMesh mesh;
  mesh.positions.assign(result.positions, result.positions + result.position_count);
  mesh.tetrahedra.resize(result.tetrahedron_count);
  // The indices lie flat, four to a tetrahedron: t = 2 reads entries 8 to 11.
  for (std::size_t t = 0; t < result.tetrahedron_count; ++t)
    std::copy_n(result.tetrahedrons + 4 * t, 4, mesh.tetrahedra[t].begin());
  return mesh;
}

BoxMesh placed(const BoxMesh& mesh, double scale, double tilt, VossicVector3 offset) {
  BoxMesh moved = mesh;
  const double c = std::cos(tilt), s = std::sin(tilt);
  for (VossicVector3& p : moved.positions) {
    // With scale 2, a quarter turn and offset (0, 3, 0), the point (1, 0, 0) becomes (2, 0, 0),
    // then (0, 2, 0), then (0, 5, 0).
    const double x = scale * p.x, y = scale * p.y, z = scale * p.z;
    p = {offset.x + c * x - s * y, offset.y + s * x + c * y, offset.z + z};
  }
  return moved;
}

namespace {

// Spreads the low 21 bits of v so that two zero bits follow each.
std::uint64_t spread(std::uint64_t v) {
  // Three coordinates of 21 bits fill 63 bits of a key, hence the limit. Each step halves the
  // groups of bits and moves them apart: 3 (binary 11) ends as 9 (binary 1001).
  v &= 0x1fffff;
  v = (v | v << 32) & 0x1f00000000ffffull;
  v = (v | v << 16) & 0x1f0000ff0000ffull;
  v = (v | v << 8) & 0x100f00f00f00f00full;
  v = (v | v << 4) & 0x10c30c30c30c30c3ull;
  v = (v | v << 2) & 0x1249249249249249ull;
  return v;
}

}  // namespace

BoxMesh spatially_ordered(const BoxMesh& mesh) {
  VossicVector3 low{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                    std::numeric_limits<double>::infinity()};
  double extent = 0.0;
  for (const VossicVector3& p : mesh.positions)
    low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
  for (const VossicVector3& p : mesh.positions) extent = std::max({extent, p.x - low.x, p.y - low.y, p.z - low.z});
  // One scale for all three axes keeps the cells cubic, and the largest offset lands at 2097151,
  // the most spread accepts. The fallback of 1 avoids dividing by zero when all nodes coincide.
  const double cells = static_cast<double>((1u << 21) - 1) / (extent > 0.0 ? extent : 1.0);
  std::vector<std::pair<std::uint64_t, std::uint32_t>> keyed(mesh.positions.size());
  for (std::size_t i = 0; i < keyed.size(); ++i) {
    const VossicVector3 p = mesh.positions[i];
    const auto cell = [&](double d) { return static_cast<std::uint64_t>(d * cells); };
    // x takes the lowest bit of each triple, then y, then z: cell (1, 1, 0) gets key 3 and cell
    // (0, 0, 1) gets key 4.
    keyed[i] = {spread(cell(p.x - low.x)) | spread(cell(p.y - low.y)) << 1 | spread(cell(p.z - low.z)) << 2,
                static_cast<std::uint32_t>(i)};
  }
  std::sort(keyed.begin(), keyed.end());  // ties by old index: deterministic
  BoxMesh ordered;
  std::vector<std::uint32_t> renumbered(keyed.size());
  for (std::size_t i = 0; i < keyed.size(); ++i) {
    // Maps old index to new, the inverse of the sorted list: if old node 2 sorts first,
    // renumbered[2] is 0.
    renumbered[keyed[i].second] = static_cast<std::uint32_t>(i);
    ordered.positions.push_back(mesh.positions[keyed[i].second]);
  }
  ordered.tetrahedra = mesh.tetrahedra;
  for (auto& tetrahedron : ordered.tetrahedra)
    for (std::uint32_t& node : tetrahedron) node = renumbered[node];
  // Must follow the renumbering, since it compares new indices. Tetrahedra with the same lowest
  // node keep their order, and the corners within each are not rearranged, so orientation
  // survives.
  std::stable_sort(ordered.tetrahedra.begin(), ordered.tetrahedra.end(), [](const auto& a, const auto& b) {
    return *std::min_element(a.begin(), a.end()) < *std::min_element(b.begin(), b.end());
  });
  return ordered;
}

double lowest(const BoxMesh& mesh) {
  // An empty mesh returns this infinity.
  double low = std::numeric_limits<double>::infinity();
  for (const VossicVector3& p : mesh.positions) low = std::min(low, p.y);
  return low;
}

}  // namespace vossic::bench
