#include "core/tools/tetrahedralize/kernel/geometry/inner_point.hpp"

#include <algorithm>
#include <cmath>

#include "core/math/matrix3.hpp"

namespace vossic::tools::tetrahedralize::inner_point {
namespace {

// The linear program gives up after this many exchanges of its working set.
constexpr int kMaximumRounds = 10000;
// A plane enters the working set when it lies this far (times the longest
// edge) above the current maximum.
constexpr double kEnteringTolerance = 1e-6;
// An answer must lie this far (times the longest edge) behind every plane.
constexpr double kRequiredDepth = 1e-5;
// A set of four planes whose equal-value system is flatter than this is skipped.
constexpr double kSingularDeterminant = 1e-10;
// The floor of a working set's value, and the value no set beats.
constexpr double kValueFloor = -1e10;
constexpr double kNoValue = 1e99;

struct Candidate {
  Vector3 point;
  double value = 0.0;
  std::array<std::size_t, 4> planes{};
};

// The point where the four planes take equal values, if the system is solvable.
std::optional<Vector3> equal_value_point(const std::vector<Plane>& all, const std::array<std::size_t, 4>& k) {
  const Plane& p0 = all[k[0]];
  const Matrix3 m = Matrix3::from_rows(p0.normal - all[k[1]].normal, p0.normal - all[k[2]].normal,
                                       p0.normal - all[k[3]].normal);
  if (!(std::fabs(m.determinant()) > kSingularDeterminant)) return std::nullopt;
  const std::optional<Matrix3> inverse = m.inverse();
  if (!inverse) return std::nullopt;
  return *inverse * Vector3{all[k[1]].offset - p0.offset, all[k[2]].offset - p0.offset, all[k[3]].offset - p0.offset};
}

// The best of the five sets of four drawn from the working set of five.
std::optional<Candidate> best_subset(const std::vector<Plane>& all, const std::array<std::size_t, 5>& working) {
  std::optional<Candidate> best;
  double best_value = kNoValue;
  for (int dropped = 0; dropped < 5; ++dropped) {
    std::array<std::size_t, 4> k{};
    int n = 0;
    for (int i = 0; i < 5; ++i) {
      if (i != dropped) k[n++] = working[i];
    }
    const std::optional<Vector3> x = equal_value_point(all, k);
    if (!x) continue;
    double v = kValueFloor;
    for (const std::size_t plane : working) v = std::max(v, all[plane].value(*x));
    if (v < best_value) {
      best_value = v;
      best = Candidate{*x, v, k};
    }
  }
  return best;
}

}  // namespace

std::vector<Plane> planes(std::span<const Triangle> triangles) {
  std::vector<Plane> result;
  result.reserve(triangles.size());
  for (const Triangle& t : triangles) {
    Vector3 normal = (t[1] - t[0]).cross(t[2] - t[0]);
    const double length = normal.length();
    if (length != 0.0) normal = normal / length;
    result.push_back({normal, -normal.dot(t[0])});
  }
  return result;
}

std::optional<Vector3> find_inner_point(std::span<const Triangle> triangles) {
  if (triangles.empty()) return std::nullopt;
  const std::size_t n = triangles.size();
  double longest = 0.0;
  Vector3 sum;
  for (const Triangle& t : triangles) {
    for (int i = 0; i < 3; ++i) {
      longest = std::max(longest, (t[(i + 1) % 3] - t[i]).length());
      sum += t[i];
    }
  }
  const double tolerance = kEnteringTolerance * longest;
  const Vector3 c = sum / static_cast<double>(3 * n);
  std::vector<Plane> all = planes(triangles);
  // Four planes that bound a tetrahedron around the mean corner.
  all.push_back({{1, 0, 0}, -c.x - longest});
  all.push_back({{0, 1, 0}, -c.y - longest});
  all.push_back({{0, 0, 1}, -c.z - longest});
  all.push_back({{-1, -1, -1}, (c.x + c.y + c.z) - 3 * longest});

  std::array<std::size_t, 5> working{n, n + 1, n + 2, n + 3, 0};
  for (int round = 0; round < kMaximumRounds; ++round) {
    const std::optional<Candidate> best = best_subset(all, working);
    if (!best) return std::nullopt;
    std::optional<std::size_t> entering;
    double running = best->value;
    for (std::size_t plane = 0; plane < n; ++plane) {
      const double value = all[plane].value(best->point);
      if (value > running + tolerance) {
        entering = plane;
        running = value;
      }
    }
    if (!entering) {
      if (best->value < -kRequiredDepth * longest) return best->point;
      return std::nullopt;
    }
    working = {best->planes[0], best->planes[1], best->planes[2], best->planes[3], *entering};
  }
  return std::nullopt;
}

}  // namespace vossic::tools::tetrahedralize::inner_point
