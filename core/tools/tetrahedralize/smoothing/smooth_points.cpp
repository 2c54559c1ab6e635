#include <cmath>
#include <optional>
#include <vector>

#include "core/tools/tetrahedralize/containers.hpp"
#include "core/tools/tetrahedralize/improvement/swap_values.hpp"
#include "core/tools/tetrahedralize/inner_point.hpp"
#include "core/tools/tetrahedralize/optimization/quasi_newton.hpp"
#include "core/tools/tetrahedralize/smoothing.hpp"

namespace vossic::tools::tetrahedralize::smoothing {
namespace {

constexpr double kLargeSize = 1e10;
// A star whose badness reaches this holds a flat or inverted element.
constexpr double kBrokenStar = 1e10;
constexpr unsigned kLineSearchCap = 20;

// Per corner slot, the opposite face turned so its normal points away from
// the corner: a point behind every such face lies inside the star.
constexpr int kFacesAwayFrom[4][3] = {{1, 3, 2}, {2, 3, 0}, {0, 3, 1}, {1, 2, 0}};

std::vector<inner_point::Triangle> star_faces(const Mesh& mesh, std::span<const ElementIndex> elements, PointIndex point) {
  std::vector<inner_point::Triangle> faces;
  for (const ElementIndex e : elements) {
    const auto& corners = mesh.volume_elements[e].corners;
    for (int slot = 0; slot < 4; ++slot) {
      if (corners[slot] != point) continue;
      const auto& face = kFacesAwayFrom[slot];
      faces.push_back({mesh.position(corners[face[0]]), mesh.position(corners[face[1]]),
                       mesh.position(corners[face[2]])});
    }
  }
  return faces;
}

}  // namespace

std::vector<double> point_sizes(const Mesh& mesh) {
  std::vector<double> sizes(mesh.points.size(), 0.0);
  if (mesh.local_mesh_size) {
    for (std::size_t k = 0; k < sizes.size(); ++k) {
      const double size = mesh.local_mesh_size->mesh_size(mesh.points[k].position);
      sizes[k] = size < kLargeSize ? size : kLargeSize;
    }
    return sizes;
  }
  for (const VolumeElement& element : mesh.volume_elements) {
    const Vector3& p0 = mesh.position(element.corners[0]);
    const double triple = (mesh.position(element.corners[1]) - p0)
                              .dot((mesh.position(element.corners[2]) - p0).cross(mesh.position(element.corners[3]) - p0));
    const double side = std::pow(triple / -6.0, 0.3333333333333333);
    for (const PointIndex corner : element.corners) {
      if (side > sizes[corner - 1]) sizes[corner - 1] = side;
    }
  }
  return sizes;
}

std::expected<void, VolumeMeshingError> smooth_points(Mesh& mesh, const CancelFlag& cancel) {
  Table<ElementIndex> elements(mesh.points.size());
  elements.reserve(improvement::swap_values::corner_counts(mesh, false));
  for (std::size_t e = 0; e < mesh.volume_elements.size(); ++e) {
    for (const PointIndex corner : mesh.volume_elements[e].corners) elements.push(corner, static_cast<ElementIndex>(e));
  }
  const std::vector<double> sizes = point_sizes(mesh);
  std::optional<PointBadness> objective;
  for (PointIndex b = 1; b <= mesh.points.size(); ++b) {
    if (mesh.point(b).point_type != PointType::Inner) continue;
    if (volume_meshing::is_cancelled(cancel)) return std::unexpected(VolumeMeshingErrorCode::Cancelled);
    const auto row = elements.row(b);
    const double size = sizes[b - 1];
    if (objective) {
      objective->assign(mesh, row, b, size);
    } else {
      objective.emplace(mesh, row, b, size);
    }
    // The start value decides the rescue and then starts the minimiser.
    double start = objective->value({});
    if (!(start < kBrokenStar)) {
      const auto faces = star_faces(mesh, row, b);
      const auto inside = inner_point::find_inner_point(faces);
      if (!inside) continue;
      mesh.point(b).position = *inside;
      objective->assign(mesh, row, b, size);
      start = objective->value({});
    }
    const Vector3 offset = optimization::quasi_newton::minimize_from(*objective, {}, start, objective->gradient_at({}),
                                                                     kLineSearchCap, size);
    mesh.point(b).position += offset;
  }
  return {};
}

}  // namespace vossic::tools::tetrahedralize::smoothing
