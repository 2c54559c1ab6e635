/*
 * Finds the tetrahedron of a rest mesh that holds a point, or those whose boxes overlap a given
 * box. The constructor copies the corners and boxes and files each box in a uniform grid under its
 * tetrahedron's index, so one number serves the grid, both arrays and the mesh. Point queries
 * judge a tetrahedron by its smallest volume coordinate, first among the grid's keys at the point
 * and then, if none passes, over the whole mesh.
 */
#include "core/tools/surface_clip/tetrahedron_locator.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/error/internal_fault.hpp"

namespace vossic::tools::surface_clip {

// Each weight is a signed volume over the tetrahedron's own, so either corner orientation gives
// the same weights. With corners at the origin and the three unit points, (0.2, 0.3, 0.1) gives
// 0.4, 0.2, 0.3, 0.1.
std::array<double, 4> volume_coordinates(const TetrahedronCorners& c, const Vector3& p) {
  const Vector3 e1 = c[1] - c[0];
  const Vector3 e2 = c[2] - c[0];
  const Vector3 e3 = c[3] - c[0];
  const Vector3 n = e2.cross(e3);
  // Summed from z down to x.
  const double d = (e1.z * n.z + e1.y * n.y) + e1.x * n.x;
  if (d == 0.0) return {0.25, 0.25, 0.25, 0.25};
  const Vector3 q = p - c[0];
  // w0 from the differences to p itself: 1 - (w1 + w2 + w3) would lose the
  // accuracy of a point near node 0's opposite face.
  const double w0 = (c[1] - p).dot((c[2] - p).cross(c[3] - p)) / d;
  const double w1 = q.dot(n) / d;
  const double w2 = e1.dot(q.cross(e3)) / d;
  const double w3 = e1.dot(e2.cross(q)) / d;
  return {w0, w1, w2, w3};
}

// A negative result means the point lies beyond at least one face.
double smallest_weight(const std::array<double, 4>& weights) {
  double m = std::numeric_limits<double>::infinity();
  for (double w : weights) {
    if (w < m) m = w;  // a NaN never compares below
  }
  return m;
}

// Aims at about one grid cell per tetrahedron: 100 have a cube root of 4.64, so 5 per axis and 125
// cells. The limits are applied before the cast, and an empty mesh gets 1.
std::uint32_t TetrahedronLocator::cells_per_axis(std::size_t tetrahedron_count) {
  const double root = std::ceil(std::cbrt(static_cast<double>(tetrahedron_count)));
  if (!(root >= 1)) return 1;
  if (root >= max_cells_per_axis) return max_cells_per_axis;
  return static_cast<std::uint32_t>(root);
}

namespace {

AxisAlignedBoundingBox mesh_box(const TetrahedralMesh& mesh) {
  auto box = AxisAlignedBoundingBox::of_points(mesh.positions);
  error::ensure(box.has_value(), "tetrahedron locator: a rest mesh without positions");
  return *box;
}

}  // namespace

TetrahedronLocator::TetrahedronLocator(const TetrahedralMesh& mesh)
    : grid_(mesh_box(mesh), {cells_per_axis(mesh.tetrahedrons.size()), cells_per_axis(mesh.tetrahedrons.size()),
                             cells_per_axis(mesh.tetrahedrons.size())}) {
  corners_.reserve(mesh.tetrahedrons.size());
  boxes_.reserve(mesh.tetrahedrons.size());
  for (const auto& nodes : mesh.tetrahedrons) {
    TetrahedronCorners corners;
    for (int i = 0; i < 4; ++i) {
      // Checked before the read below, which would otherwise run past the positions.
      error::ensure(nodes[i] < mesh.positions.size(), "tetrahedron locator: node index out of range");
      corners[i] = mesh.positions[nodes[i]];
    }
    corners_.push_back(corners);
    boxes_.push_back(*AxisAlignedBoundingBox::of_points(corners));
  }
  for (std::size_t i = 0; i < boxes_.size(); ++i) grid_.insert(static_cast<std::uint32_t>(i), boxes_[i]);
}

void TetrahedronLocator::candidates(const AxisAlignedBoundingBox& box, std::vector<std::uint32_t>& tetrahedra) const {
  grid_.keys_overlapping(box, tetrahedra);
  std::erase_if(tetrahedra, [&](std::uint32_t t) {
    const AxisAlignedBoundingBox& own = boxes_[t];
    for (int axis = 0; axis < 3; ++axis) {
      // Touching boxes count as overlapping; the negated test also drops a box when a comparison
      // involves NaN.
      if (!(box.max[axis] >= own.min[axis] && box.min[axis] <= own.max[axis])) return true;
    }
    return false;
  });
}

TetrahedronIndex TetrahedronLocator::locate(const Vector3& point) const {
  // The first key that passes wins, so on a shared face the grid's key order decides.
  for (std::uint32_t t : grid_.keys_at(point)) {
    if (smallest_weight(volume_coordinates(corners_[t], point)) >= inside_tolerance) return TetrahedronIndex(t);
  }
  // Outside every box of the cell, or in a crack between tetrahedra: the
  // least bad tetrahedron of the whole mesh.
  std::uint32_t best = 0;
  double best_weight = -std::numeric_limits<double>::infinity();
  for (std::size_t t = 0; t < corners_.size(); ++t) {
    const double m = smallest_weight(volume_coordinates(corners_[t], point));
    // Strictly greater, so the lowest index wins a tie.
    if (m > best_weight) {
      best_weight = m;
      best = static_cast<std::uint32_t>(t);
    }
  }
  return TetrahedronIndex(best);
}

}  // namespace vossic::tools::surface_clip
