#include <algorithm>

#include "core/tools/tetrahedralize/kernel/mesh/mesh.hpp"

namespace vossic::tools::tetrahedralize::mesh {
namespace {

// The grading of the sizes set from the surface.
constexpr double kSurfaceGrading = 0.3;

}  // namespace

bool Mesh::calculate_local_mesh_size() {
  std::optional<LocalMeshSize> sizes = std::move(local_mesh_size_);
  local_mesh_size_.reset();
  if (!sizes) {
    // A cube around the points' box, of side its largest extent.
    const auto [lower, upper] = point_box();
    const Vector3 extent = upper - lower;
    const double h = std::max({extent.x, extent.y, extent.z});
    const Vector3 centre = (lower + upper) * 0.5;
    const Vector3 half{h / 2, h / 2, h / 2};
    sizes = LocalMeshSize::create(centre - half, centre + half, kSurfaceGrading);
  }
  // Lowering a size halves boxes from the root down: a root of infinite
  // single-precision side would halve forever.
  if (!surface_elements_.empty() && !sizes->has_finite_root()) {
    local_mesh_size_ = std::move(sizes);
    return false;
  }
  for (const SurfaceElement& element : surface_elements_) {
    const Vector3& a = position(element.corners[0]);
    const Vector3& b = position(element.corners[1]);
    const Vector3& c = position(element.corners[2]);
    const double longest = std::max({(c - a).length(), (b - c).length(), (a - b).length()});
    if (longest > 0.0) sizes->set_mesh_size((a + b + c) * (1.0 / 3.0), longest);
  }
  local_mesh_size_ = std::move(sizes);
  return true;
}

}  // namespace vossic::tools::tetrahedralize::mesh
