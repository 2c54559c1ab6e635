#include "core/tools/tetrahedralize/stages/corner_cone.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

#include "core/geometry/exact_orientation.hpp"
#include "core/tools/tetrahedralize/kernel/geometry/shapes.hpp"

namespace vossic::tools::tetrahedralize::volume_meshing {
namespace {

// A domain of more open faces is left open: the search tries each corner
// against every face.
constexpr std::size_t kMostCornerConeFaces = 20000;

// The worst shape of the cone from point p, or none when some face that
// does not hold p is not seen validly from it.
std::optional<double> corner_cone_shape(const Mesh& mesh, PointIndex p) {
  const Vector3& apex = mesh.position(p);
  double worst = std::numeric_limits<double>::infinity();
  for (const OpenElement& open : mesh.open_elements()) {
    const auto& c = open.corners;
    if (c[0] == p || c[1] == p || c[2] == p) continue;
    const Vector3& a = mesh.position(c[0]);
    const Vector3& b = mesh.position(c[1]);
    const Vector3& d = mesh.position(c[2]);
    if (!geometry::exact_orientation::is_validly_oriented(a, b, d, apex)) return std::nullopt;
    worst = std::min(worst, flat_tetrahedra::shape({a, b, d, apex}));
  }
  return worst;
}

}  // namespace

bool fill_from_a_corner(Mesh& mesh, std::uint32_t domain) {
  if (mesh.open_elements().empty() || mesh.open_elements().size() > kMostCornerConeFaces) return false;
  std::vector<PointIndex> corners;
  for (const OpenElement& open : mesh.open_elements()) corners.insert(corners.end(), open.corners.begin(), open.corners.end());
  std::sort(corners.begin(), corners.end());
  corners.erase(std::unique(corners.begin(), corners.end()), corners.end());
  std::optional<PointIndex> best;
  double best_shape = -std::numeric_limits<double>::infinity();
  for (const PointIndex p : corners) {
    const auto shape = corner_cone_shape(mesh, p);
    if (shape && *shape > best_shape) {
      best = p;
      best_shape = *shape;
    }
  }
  if (!best) return false;
  for (const OpenElement& open : mesh.open_elements()) {
    const auto& c = open.corners;
    if (c[0] == *best || c[1] == *best || c[2] == *best) continue;
    VolumeElement element;
    element.corners = {c[0], c[1], c[2], *best};
    element.domain = domain;
    mesh.add_volume_element(element);
  }
  mesh.find_open_elements(domain);
  return mesh.open_elements().empty();
}

}  // namespace vossic::tools::tetrahedralize::volume_meshing
