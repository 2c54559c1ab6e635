#include "core/tools/autocage/enclosure.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

#include "core/geometry/exact_orientation.hpp"
#include "core/geometry/predicates.hpp"
#include "core/math/vector2.hpp"
#include "core/tools/autocage/intersections.hpp"
#include "core/tools/autocage/uniform_grid.hpp"

namespace vossic::tools::autocage {
namespace {

using triangle_mesh::TriangleMesh;

double coordinate(const Vector3& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

// The mesh's triangles seen along one axis: filed by their shadows on the
// plane of the two other axes (taken in cyclic order, so that a shadow's
// turning is the sign of the normal's component along the axis).
class Shadows {
 public:
  Shadows(const TriangleMesh& mesh, int axis) : mesh_(mesh), axis_(axis) {
    const std::size_t count = mesh.triangles.size();
    cells_ = std::clamp<std::size_t>(static_cast<std::size_t>(std::sqrt(static_cast<double>(count))), 1, 256);
    low_ = {INFINITY, INFINITY};
    high_ = {-INFINITY, -INFINITY};
    for (const Vector3& p : mesh.positions) {
      const Vector2 q = shadow(p);
      low_ = {std::min(low_.x, q.x), std::min(low_.y, q.y)};
      high_ = {std::max(high_.x, q.x), std::max(high_.y, q.y)};
    }
    lists_.resize(cells_ * cells_);
    for (std::size_t t = 0; t < count; ++t) {
      Vector2 lo = shadow(corner(t, 0)), hi = lo;
      for (int k = 1; k < 3; ++k) {
        const Vector2 q = shadow(corner(t, k));
        lo = {std::min(lo.x, q.x), std::min(lo.y, q.y)};
        hi = {std::max(hi.x, q.x), std::max(hi.y, q.y)};
      }
      const auto [i0, j0] = cell(lo);
      const auto [i1, j1] = cell(hi);
      for (std::size_t i = i0; i <= i1; ++i) {
        for (std::size_t j = j0; j <= j1; ++j) lists_[i * cells_ + j].push_back(t);
      }
    }
  }

  // The winding number of the mesh about p along this axis, or none when
  // the ray from p meets an edge or corner, or p lies on the mesh.
  std::optional<int> winding(const Vector3& p) const {
    const Vector2 q = shadow(p);
    if (!(q.x >= low_.x && q.x <= high_.x && q.y >= low_.y && q.y <= high_.y)) return 0;
    const auto [i, j] = cell(q);
    int total = 0;
    for (std::size_t t : lists_[i * cells_ + j]) {
      const Vector3 &a = corner(t, 0), &b = corner(t, 1), &c = corner(t, 2);
      if (std::max({coordinate(a, axis_), coordinate(b, axis_), coordinate(c, axis_)}) < coordinate(p, axis_)) continue;
      const Vector2 sa = shadow(a), sb = shadow(b), sc = shadow(c);
      const int s1 = sign(geometry::predicates::orientation_value(q, sa, sb));
      const int s2 = sign(geometry::predicates::orientation_value(q, sb, sc));
      const int s3 = sign(geometry::predicates::orientation_value(q, sc, sa));
      if (s1 == 0 || s2 == 0 || s3 == 0) {
        // The ray's line meets the shadow's border: a graze, unless the
        // shadow lies wholly to one side.
        if ((s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0)) return std::nullopt;
        continue;
      }
      if (s1 != s2 || s2 != s3) continue;
      // Inside the shadow: the triangle's plane lies ahead of p along the
      // axis when p is on the side of the plane its normal turns from.
      const int side = geometry::exact_orientation::orientation_sign(a, p, b, c);
      if (side == 0) return std::nullopt;
      if (side != s1) total += s1;
    }
    return total;
  }

 private:
  static int sign(double v) { return v > 0.0 ? 1 : v < 0.0 ? -1 : 0; }
  const Vector3& corner(std::size_t t, int k) const { return mesh_.positions[mesh_.triangles[t][k]]; }
  Vector2 shadow(const Vector3& p) const {
    return {coordinate(p, (axis_ + 1) % 3), coordinate(p, (axis_ + 2) % 3)};
  }
  std::pair<std::size_t, std::size_t> cell(const Vector2& q) const {
    const auto along = [&](double v, double lo, double hi) {
      const double t = (v - lo) / (hi - lo) * static_cast<double>(cells_);
      if (!(t > 0.0)) return std::size_t{0};
      return std::min(static_cast<std::size_t>(t), cells_ - 1);
    };
    return {along(q.x, low_.x, high_.x), along(q.y, low_.y, high_.y)};
  }

  const TriangleMesh& mesh_;
  int axis_;
  std::size_t cells_ = 1;
  Vector2 low_, high_;
  std::vector<std::vector<std::size_t>> lists_;
};

// Odd directions for the rays of a point whose axis rays all graze: a
// symmetric mesh (a cube split along its diagonals) can line up every axis
// ray from its centre with an edge.
constexpr std::array<Vector3, 3> kSlantedRays{Vector3{1.0, 0.3127, 0.1713}, Vector3{0.2311, 1.0, 0.4173},
                                               Vector3{0.3779, 0.1193, 1.0}};

// The winding number of the mesh about p counted along the segment to a point
// beyond the mesh in the given direction, testing every triangle; none when
// the segment meets an edge or a corner, or p lies in a triangle's plane
// where the segment crosses it.
std::optional<int> slanted_winding(const TriangleMesh& mesh, const Vector3& p, const Vector3& direction,
                                   double reach) {
  using geometry::exact_orientation::orientation_sign;
  const Vector3 far = p + direction * reach;
  int total = 0;
  for (const auto& t : mesh.triangles) {
    const Vector3 &a = mesh.positions[t[0]], &b = mesh.positions[t[1]], &c = mesh.positions[t[2]];
    const int from = orientation_sign(a, p, b, c);
    const int to = orientation_sign(a, far, b, c);
    if (from == to && from != 0) continue;
    if (from == 0 && to == 0) return std::nullopt;  // the segment lies in the triangle's plane
    const int s1 = orientation_sign(p, far, a, b), s2 = orientation_sign(p, far, b, c), s3 = orientation_sign(p, far, c, a);
    if ((s1 > 0 && s2 > 0 && s3 > 0) || (s1 < 0 && s2 < 0 && s3 < 0)) {
      if (from == 0 || to == 0) return std::nullopt;
      total += from < 0 ? 1 : -1;  // leaving through the side the normal turns to
    } else if ((s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0)) {
      return std::nullopt;  // the segment meets an edge or a corner
    }
  }
  return total;
}

}  // namespace

std::vector<bool> points_held(const TriangleMesh& mesh, std::span<const Vector3> points) {
  std::vector<bool> held(points.size(), false);
  if (mesh.positions.empty()) return held;
  std::array<std::optional<Shadows>, 3> along;
  const AxisAlignedBoundingBox box = box_of(mesh.positions);
  for (std::size_t i = 0; i < points.size(); ++i) {
    std::optional<int> w;
    for (int axis = 0; axis < 3 && !w; ++axis) {
      if (!along[axis]) along[axis].emplace(mesh, axis);
      w = along[axis]->winding(points[i]);
    }
    const Vector3 span = box.maximum - box.minimum;
    const double reach = 2.0 * (span.length() + (points[i] - box.minimum).length()) + 1.0;
    for (std::size_t k = 0; k < kSlantedRays.size() && !w; ++k) w = slanted_winding(mesh, points[i], kSlantedRays[k], reach);
    held[i] = w && *w != 0;
  }
  return held;
}

bool meshes_cross(const TriangleMesh& first, const TriangleMesh& second) {
  if (first.triangles.empty() || second.triangles.empty()) return false;
  const auto triangle = [](const TriangleMesh& mesh, std::size_t t) {
    return Triangle{mesh.positions[mesh.triangles[t][0]], mesh.positions[mesh.triangles[t][1]],
                    mesh.positions[mesh.triangles[t][2]]};
  };
  const AxisAlignedBoundingBox box = box_of(first.positions);
  const auto n = static_cast<std::size_t>(std::cbrt(static_cast<double>(first.triangles.size()))) + 1;
  UniformGrid grid(box, n);
  for (std::size_t t = 0; t < first.triangles.size(); ++t) {
    const Triangle corners = triangle(first, t);
    grid.insert(t, box_of(corners));
  }
  for (std::size_t s = 0; s < second.triangles.size(); ++s) {
    const Triangle corners = triangle(second, s);
    const AxisAlignedBoundingBox b = box_of(corners);
    if (b.apart(box, 0.0)) continue;
    for (std::size_t t : grid.query(b)) {
      if (triangles_intersect(corners, triangle(first, t)) || triangles_intersect(triangle(first, t), corners))
        return true;
    }
  }
  return false;
}

}  // namespace vossic::tools::autocage
