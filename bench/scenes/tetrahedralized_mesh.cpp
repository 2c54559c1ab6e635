#include "scenes/tetrahedralized_mesh.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "scenes/scene.hpp"

namespace vossic::bench {

BoxMesh tetrahedralized_mesh(const vossic_bench::Cage& cage, double maximum_edge_length) {
  const VossicTriangleMeshView view{cage.points.data(), cage.points.size(), &cage.triangles[0][0],
                                    cage.triangles.size()};
  VossicTetrahedralizeParameters parameters{};
  parameters.maximum_edge_length = maximum_edge_length;
  check(vossic_anisotropy_default(&parameters.first_anisotropy), "vossic_anisotropy_default");
  check(vossic_anisotropy_default(&parameters.second_anisotropy), "vossic_anisotropy_default");
  VossicTetrahedralization* made = nullptr;
  check(vossic_tetrahedralize(&view, &parameters, nullptr, &made), "vossic_tetrahedralize");
  const std::unique_ptr<VossicTetrahedralization, void (*)(VossicTetrahedralization*)> owner(
      made, vossic_tetrahedralization_destroy);
  VossicTetrahedralizationView result{};
  check(vossic_tetrahedralization_view(made, &result), "vossic_tetrahedralization_view");
  BoxMesh mesh;
  mesh.positions.assign(result.positions, result.positions + result.position_count);
  mesh.tetrahedra.resize(result.tetrahedron_count);
  for (std::size_t t = 0; t < result.tetrahedron_count; ++t)
    std::copy_n(result.tetrahedrons + 4 * t, 4, mesh.tetrahedra[t].begin());
  return mesh;
}

BoxMesh placed(const BoxMesh& mesh, double scale, double tilt, VossicVector3 offset) {
  BoxMesh moved = mesh;
  const double c = std::cos(tilt), s = std::sin(tilt);
  for (VossicVector3& p : moved.positions) {
    const double x = scale * p.x, y = scale * p.y, z = scale * p.z;
    p = {offset.x + c * x - s * y, offset.y + s * x + c * y, offset.z + z};
  }
  return moved;
}

double lowest(const BoxMesh& mesh) {
  double low = std::numeric_limits<double>::infinity();
  for (const VossicVector3& p : mesh.positions) low = std::min(low, p.y);
  return low;
}

}  // namespace vossic::bench
