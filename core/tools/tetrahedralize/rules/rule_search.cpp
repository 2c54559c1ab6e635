#include <algorithm>

#include "core/error/internal_fault.hpp"
#include "core/tools/tetrahedralize/rules/rule_application.hpp"

namespace vossic::tools::tetrahedralize::rules {
namespace {

// Distances spread over the near faces in exactly two sweeps; points further
// out keep larger values, which only keeps them from closer rule points.
constexpr int kDistanceSweeps = 2;
// The error of the worst acceptable element grows with the level.
constexpr double kErrorPerLevel = 5.0;

}  // namespace

RuleSearch::RuleSearch(const LocalFront& front, double tolfak, std::int32_t level) {
  error::ensure(!front.faces.empty(), "the local front must hold at least one face");
  error::ensure(front.permissions.size() == front.points.size(), "every local point needs a permission");
  for (const auto& face : front.faces) {
    for (const std::uint32_t corner : face) {
      error::ensure(corner >= 1 && corner <= front.points.size(), "a local face refers to a missing point");
    }
  }
  const std::size_t near = std::min(front.near_face_count, front.faces.size());
  point_distance.assign(front.points.size(), kUnreachedDistance);
  usage.assign(front.points.size(), 0);
  for (const std::uint32_t corner : front.faces[0]) point_distance[corner - 1] = 0;
  for (int sweep = 0; sweep < kDistanceSweeps; ++sweep) {
    for (std::size_t f = 0; f < near; ++f) {
      std::int32_t m = kUnreachedDistance;
      for (const std::uint32_t c : front.faces[f]) m = std::min(m, point_distance[c - 1]);
      if (m >= kUnreachedDistance) continue;
      for (const std::uint32_t c : front.faces[f]) point_distance[c - 1] = std::min(point_distance[c - 1], m + 1);
    }
  }
  for (std::size_t f = 0; f < near; ++f) {
    const auto& face = front.faces[f];
    face_distance.push_back(point_distance[face[0] - 1] + point_distance[face[1] - 1] + point_distance[face[2] - 1]);
    for (int e = 0; e < 3; ++e) {
      const std::uint32_t a = face[e];
      const std::uint32_t b = face[(e + 1) % 3];
      front_edges.insert({std::min(a, b), std::max(a, b)});
    }
  }
  for (const auto& face : front.faces) {
    Vector3 low = front.points[face[0] - 1];
    Vector3 high = low;
    for (const std::uint32_t c : face) {
      const Vector3& p = front.points[c - 1];
      for (int axis = 0; axis < 3; ++axis) {
        low[axis] = std::min(low[axis], p[axis]);
        high[axis] = std::max(high[axis], p[axis]);
      }
    }
    face_box_min.push_back(low);
    face_box_max.push_back(high);
  }
  face_taken.assign(front.faces.size(), 0);
  // Both limits are single-precision values used in 64 bits.
  tolerance_limit = static_cast<float>(tolfak * level * level);
  best_error = static_cast<float>(kErrorPerLevel * level);
}

}  // namespace vossic::tools::tetrahedralize::rules
