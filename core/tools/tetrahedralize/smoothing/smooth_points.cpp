#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "core/tools/tetrahedralize/kernel/containers/point_rows.hpp"
#include "core/tools/tetrahedralize/kernel/geometry/inner_point.hpp"
#include "core/tools/tetrahedralize/optimization/quasi_newton.hpp"
#include "core/tools/tetrahedralize/smoothing/smoothing.hpp"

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
    const auto& corners = mesh.volume_element(e).corners;
    for (int slot = 0; slot < 4; ++slot) {
      if (corners[slot] != point) continue;
      const auto& face = kFacesAwayFrom[slot];
      faces.push_back({mesh.position(corners[face[0]]), mesh.position(corners[face[1]]),
                       mesh.position(corners[face[2]])});
    }
  }
  return faces;
}

// The sizes of the points that `wanted` (given 0-based numbers) names, as
// point_sizes gives them; the others stay 0. Without a local mesh size only
// the elements with a wanted corner are measured.
template <typename Wanted>
std::vector<double> sizes_of(const Mesh& mesh, Wanted wanted) {
  std::vector<double> sizes(mesh.points().size(), 0.0);
  if (mesh.local_mesh_size()) {
    for (std::size_t k = 0; k < sizes.size(); ++k) {
      if (!wanted(k)) continue;
      const double size = mesh.local_mesh_size()->mesh_size(mesh.points()[k].position);
      sizes[k] = size < kLargeSize ? size : kLargeSize;
    }
    return sizes;
  }
  for (const VolumeElement& element : mesh.volume_elements()) {
    const auto& c = element.corners;
    const Vector3& p0 = mesh.position(c[0]);
    const Vector3& p1 = mesh.position(c[1]);
    const Vector3& p2 = mesh.position(c[2]);
    const Vector3& p3 = mesh.position(c[3]);
    if (!(wanted(c[0] - 1) || wanted(c[1] - 1) || wanted(c[2] - 1) || wanted(c[3] - 1))) continue;
    const double triple = (p1 - p0).dot((p2 - p0).cross(p3 - p0));
    const double side = std::pow(triple / -6.0, 0.3333333333333333);
    for (const PointIndex corner : c) {
      if (side > sizes[corner - 1]) sizes[corner - 1] = side;
    }
  }
  return sizes;
}

// The elements of every point in element order, a point's row holding an
// element once per slot it fills: filed for every corner, since the
// corner's kind would cost a lookup per corner in both passes while the
// rows of other points are never read.
containers::PointRows element_rows(const Mesh& mesh) {
  containers::PointRows rows(mesh.points().size());
  const auto points = static_cast<PointIndex>(mesh.points().size());
  for (const VolumeElement& element : mesh.volume_elements()) {
    const auto& c = element.corners;
    // A number out of range is an internal fault (0 wraps to the largest).
    if (std::max({c[0] - 1, c[1] - 1, c[2] - 1, c[3] - 1}) >= points) [[unlikely]] {
      for (const PointIndex corner : c) mesh.point(corner);
    }
    for (const PointIndex corner : c) rows.count(corner);
  }
  rows.place();
  for (std::size_t e = 0; e < mesh.volume_elements().size(); ++e) {
    for (const PointIndex corner : mesh.volume_element(e).corners) rows.file(corner, static_cast<ElementIndex>(e));
  }
  return rows;
}

}  // namespace

std::vector<double> point_sizes(const Mesh& mesh) {
  return sizes_of(mesh, [](std::size_t) { return true; });
}

std::expected<void, VolumeMeshingError> smooth_points(Mesh& mesh, const CancelFlag& cancel) {
  std::vector<unsigned char> inner(mesh.points().size(), 0);
  for (std::size_t k = 0; k < inner.size(); ++k) inner[k] = mesh.points()[k].point_type == PointType::Inner ? 1 : 0;
  const containers::PointRows elements = element_rows(mesh);
  const std::vector<double> sizes = sizes_of(mesh, [&](std::size_t k) { return inner[k] != 0; });
  // Whether every point lies within the coordinate bound; a moved point can
  // only end it.
  bool bounded = std::all_of(mesh.points().begin(), mesh.points().end(),
                             [](const MeshPoint& p) { return within_coordinate_bound(p.position); });
  std::optional<PointBadness> objective;
  for (PointIndex b = 1; b <= mesh.points().size(); ++b) {
    if (inner[b - 1] == 0) continue;
    if (volume_meshing::is_cancelled(cancel)) return std::unexpected(VolumeMeshingErrorCode::Cancelled);
    const auto row = elements.row(b);
    const double size = sizes[b - 1];
    if (objective) {
      objective->assign(mesh, row, b, size, bounded);
    } else {
      objective.emplace(mesh, row, b, size, bounded);
    }
    // The start value decides the rescue and then starts the minimiser.
    double start = objective->value({});
    if (!(start < kBrokenStar)) {
      const auto faces = star_faces(mesh, row, b);
      const auto inside = inner_point::find_inner_point(faces);
      if (!inside) continue;
      mesh.point(b).position = *inside;
      bounded = bounded && within_coordinate_bound(*inside);
      objective->assign(mesh, row, b, size, bounded);
      start = objective->value({});
    }
    const Vector3 offset = optimization::quasi_newton::minimize_from_on(*objective, {}, start,
                                                                        objective->gradient_at({}), kLineSearchCap, size);
    mesh.point(b).position += offset;
    bounded = bounded && within_coordinate_bound(mesh.point(b).position);
  }
  return {};
}

}  // namespace vossic::tools::tetrahedralize::smoothing
