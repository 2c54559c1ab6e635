#include "core/tools/kernels/surface_clip/tetrahedron_locator.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/error/internal_fault.hpp"
#include "core/math/power_of_two_scaling.hpp"

namespace vossic::tools::surface_clip {

namespace {

bool all_finite(const std::array<double, 4>& weights) {
  return std::ranges::all_of(weights, [](double w) { return std::isfinite(w); });
}

// The weights from the edge vectors e (corners 1..3 minus corner 0), q =
// point minus corner 0 and r (corners 1..3 minus the point). `volume` is six
// times the signed volume; the weights are left unset when it is 0.
struct Coordinates {
  double volume = 0.0;
  std::array<double, 4> weights{};
};

Coordinates coordinates(const std::array<Vector3, 3>& e, const Vector3& q, const std::array<Vector3, 3>& r) {
  const Vector3 n = e[1].cross(e[2]);
  // Summed from z down to x.
  const double d = (e[0].z * n.z + e[0].y * n.y) + e[0].x * n.x;
  if (d == 0.0) return {d, {}};
  // w0 from the differences to the point itself: 1 - (w1 + w2 + w3) would
  // lose the accuracy of a point near node 0's opposite face.
  return {d, {r[0].dot(r[1].cross(r[2])) / d, q.dot(n) / d, e[0].dot(q.cross(e[2])) / d, e[0].dot(e[1].cross(q)) / d}};
}

// For coordinates whose products leave the double range: huge ones
// overflow, and a tiny tetrahedron's volume (a cube) vanishes. The weights
// are ratios of products of as many differences above as below, so scaling
// every difference by one power of two (exact) leaves them unchanged; the
// scale is the tetrahedron's own size, so its volume stays near 1.
std::array<double, 4> rescaled_coordinates(const TetrahedronCorners& c, const Vector3& p) {
  std::array<Vector3, 5> points{c[0], c[1], c[2], c[3], p};
  // Points near the end of the range may lie further apart than it reaches.
  const auto differences_finite = [&] {
    return std::ranges::all_of(points, [&](const Vector3& x) { return (x - points[0]).is_finite() && (x - points[4]).is_finite(); });
  };
  if (!differences_finite()) {
    for (Vector3& x : points) x = math::scaled_by_power_of_two(x, -2);
  }
  std::array<Vector3, 3> e{points[1] - points[0], points[2] - points[0], points[3] - points[0]};
  const int exponent = math::normalising_exponent(e);
  for (Vector3& v : e) v = math::scaled_by_power_of_two(v, exponent);
  const Vector3 q = math::scaled_by_power_of_two(points[4] - points[0], exponent);
  std::array<Vector3, 3> r;
  for (std::size_t i = 0; i < 3; ++i) r[i] = math::scaled_by_power_of_two(points[i + 1] - points[4], exponent);
  Coordinates scaled = coordinates(e, q, r);
  if (scaled.volume == 0.0) return {0.25, 0.25, 0.25, 0.25};
  // A point far from the tetrahedron (for its size) overflows the product of
  // its three differences; the other weights then carry w0.
  if (!std::isfinite(scaled.weights[0])) scaled.weights[0] = 1.0 - (scaled.weights[1] + scaled.weights[2] + scaled.weights[3]);
  return scaled.weights;
}

}  // namespace

std::array<double, 4> volume_coordinates(const TetrahedronCorners& c, const Vector3& p) {
  const Coordinates plain = coordinates({c[1] - c[0], c[2] - c[0], c[3] - c[0]}, p - c[0], {c[1] - p, c[2] - p, c[3] - p});
  // A subnormal volume has lost its precision to underflow: rescaled too.
  if (std::fabs(plain.volume) >= std::numeric_limits<double>::min() && all_finite(plain.weights)) return plain.weights;
  return rescaled_coordinates(c, p);
}

double smallest_weight(const std::array<double, 4>& weights) {
  double m = std::numeric_limits<double>::infinity();
  for (double w : weights) {
    if (w < m) m = w;  // a NaN never compares below
  }
  return m;
}

std::uint32_t TetrahedronLocator::cells_per_axis(std::size_t tetrahedron_count) {
  const double root = std::ceil(std::cbrt(static_cast<double>(tetrahedron_count)));
  if (!(root >= 1)) return 1;
  if (root >= max_cells_per_axis) return max_cells_per_axis;
  return static_cast<std::uint32_t>(root);
}

namespace {

AxisAlignedBoundingBox mesh_box(const TetrahedralMesh& mesh) {
  auto box = box_of(mesh.positions);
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
      error::ensure(nodes[i] < mesh.positions.size(), "tetrahedron locator: node index out of range");
      corners[i] = mesh.positions[nodes[i]];
    }
    corners_.push_back(corners);
    boxes_.push_back(*box_of(corners));
  }
  for (std::size_t i = 0; i < boxes_.size(); ++i) grid_.insert(static_cast<std::uint32_t>(i), boxes_[i]);
}

void TetrahedronLocator::candidates(const AxisAlignedBoundingBox& box, std::vector<std::uint32_t>& tetrahedra) const {
  grid_.keys_overlapping(box, tetrahedra);
  std::erase_if(tetrahedra, [&](std::uint32_t t) {
    const AxisAlignedBoundingBox& own = boxes_[t];
    for (int axis = 0; axis < 3; ++axis) {
      if (!(box.maximum[axis] >= own.minimum[axis] && box.minimum[axis] <= own.maximum[axis])) return true;
    }
    return false;
  });
}

TetrahedronIndex TetrahedronLocator::locate(const Vector3& point) const {
  for (std::uint32_t t : grid_.keys_at(point)) {
    if (smallest_weight(volume_coordinates(corners_[t], point)) >= inside_tolerance) return TetrahedronIndex(t);
  }
  // Outside every box of the cell, or in a crack between tetrahedra: the
  // least bad tetrahedron of the whole mesh.
  std::uint32_t best = 0;
  double best_weight = -std::numeric_limits<double>::infinity();
  for (std::size_t t = 0; t < corners_.size(); ++t) {
    const double m = smallest_weight(volume_coordinates(corners_[t], point));
    if (m > best_weight) {
      best_weight = m;
      best = static_cast<std::uint32_t>(t);
    }
  }
  return TetrahedronIndex(best);
}

}  // namespace vossic::tools::surface_clip
