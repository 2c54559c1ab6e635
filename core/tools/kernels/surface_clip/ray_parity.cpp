#include "core/tools/kernels/surface_clip/ray_parity.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vossic::tools::surface_clip {

namespace {

std::uint32_t cells_across(std::size_t triangle_count) {
  const double root = std::ceil(std::sqrt(static_cast<double>(triangle_count)));
  if (!(root >= 1)) return 1;
  if (root >= RayParity::max_cells_per_axis) return RayParity::max_cells_per_axis;
  return static_cast<std::uint32_t>(root);
}

// The edge from P to Q in the (u, v) plane, tested against the point: whether
// the point is on the inner side of a counter-clockwise shadow, with the tie
// rules that give a point on an edge shared by two shadows to exactly one.
struct EdgeTest {
  double e = 0;
  bool inner = false;
};

EdgeTest edge_test(const Vector3& p, const Vector3& from, const Vector3& to, int u, int v) {
  const double du = to[u] - from[u];
  const double dv = to[v] - from[v];
  const double e = (p[v] - from[v]) * du - (p[u] - from[u]) * dv;
  bool inner;
  if (dv > 0) {
    inner = e >= 0;
  } else if (dv == 0) {
    inner = e > 0 || (du < 0 && e == 0);
  } else {  // negative or NaN
    inner = e > 0;
  }
  return {e, inner};
}

}  // namespace

RayParity::RayParity(std::vector<Triangle3> triangles) : triangles_(std::move(triangles)) {
  if (triangles_.empty()) return;
  std::vector<Vector3> all_corners;
  all_corners.reserve(triangles_.size() * 3);
  for (const Triangle3& t : triangles_) all_corners.insert(all_corners.end(), t.begin(), t.end());
  const AxisAlignedBoundingBox box = *box_of(all_corners);
  const Vector3 e = box.maximum - box.minimum;
  const double m = e.y > e.x ? e.y : e.x;
  axis_ = e.z > m ? 2 : (e.y > e.x ? 1 : 0);

  const std::uint32_t n = cells_across(triangles_.size());
  AxisAlignedBoundingBoxGrid::Cell counts{n, n, n};
  counts[axis_] = 1;
  grid_.emplace(box, counts);
  for (std::size_t i = 0; i < triangles_.size(); ++i) {
    grid_->insert(static_cast<std::uint32_t>(i), *box_of(triangles_[i]));
  }
}

bool RayParity::contains(const Vector3& p) const {
  if (!grid_) return false;
  const int a = axis_;
  const int u = (a + 1) % 3;
  const int v = (a + 2) % 3;
  bool odd = false;
  for (std::uint32_t key : grid_->keys_at(p)) {
    const Triangle3& t = triangles_[key];
    const Vector3& A = t[0];
    const double d = (t[1][u] - A[u]) * (t[2][v] - A[v]) - (t[2][u] - A[u]) * (t[1][v] - A[v]);
    if (d == 0) continue;  // seen edge-on
    const Vector3& R = d > 0 ? t[1] : t[2];
    const Vector3& S = d > 0 ? t[2] : t[1];
    const EdgeTest rs = edge_test(p, R, S, u, v);
    const EdgeTest sa = edge_test(p, S, A, u, v);
    const EdgeTest ar = edge_test(p, A, R, u, v);
    if (!(rs.inner && sa.inner && ar.inner)) continue;
    const double h = ((rs.e * A[a] + sa.e * R[a]) + ar.e * S[a]) / std::fabs(d);
    if (h > p[a]) odd = !odd;
  }
  return odd;
}

}  // namespace vossic::tools::surface_clip
