#include <algorithm>
#include <cstring>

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

void RuleSearch::prepare(const LocalFront& front, double tolfak, std::int32_t level) {
  error::ensure(!front.faces.empty(), "the local front must hold at least one face");
  error::ensure(front.permissions.size() == front.points.size(), "every local point needs a permission");
  const std::size_t point_count = front.points.size();
  // The three rotations of a base face share their front: the distances,
  // edges and faces per point are filed once for them, and the point and
  // faces found in the zones of one rotation are asked first in the next
  // (hints only order the tests, so any value is safe). The faces are
  // compared as one block of bytes, and a front met before was checked
  // when it was filed.
  const std::size_t near = std::min(front.near_face_count, front.faces.size());
  const bool same_front = point_count == filed_point_count && near == filed_near &&
                          front.faces.size() == filed_faces.size() &&
                          std::memcmp(front.faces.data(), filed_faces.data(), front.faces.size_bytes()) == 0;
  if (!same_front) {
    // The least and greatest corner decide it for all faces.
    std::uint32_t least = 0xffffffffu;
    std::uint32_t greatest = 0;
    for (const auto& face : front.faces) {
      for (const std::uint32_t corner : face) {
        least = std::min(least, corner);
        greatest = std::max(greatest, corner);
      }
    }
    error::ensure(least >= 1 && greatest <= point_count, "a local face refers to a missing point");
    file_faces(front);
    filed_point_count = point_count;
    filed_near = near;
    filed_faces.assign(front.faces.begin(), front.faces.end());
    zone_point_hint = point_count;
    blocking_face_hints.fill(front.faces.size());
  }
  usage.assign(point_count, 0);
  point_owner.assign(point_count, 0);
  face_taken.assign(front.faces.size(), 0);
  if (face_clear_stamps.size() < front.faces.size()) face_clear_stamps.resize(front.faces.size(), 0);
  // Both limits are single-precision values used in 64 bits.
  tolerance_limit = static_cast<float>(tolfak * level * level);
  best_error = static_cast<float>(kErrorPerLevel * level);
  best.reset();
  rule_index = 0;
}

void RuleSearch::file_faces(const LocalFront& front) {
  const std::size_t near = std::min(front.near_face_count, front.faces.size());
  const std::size_t point_count = front.points.size();
  point_distance.assign(point_count, kUnreachedDistance);
  for (const std::uint32_t corner : front.faces[0]) point_distance[corner - 1] = 0;
  for (int sweep = 0; sweep < kDistanceSweeps; ++sweep) {
    for (std::size_t f = 0; f < near; ++f) {
      std::int32_t m = kUnreachedDistance;
      for (const std::uint32_t c : front.faces[f]) m = std::min(m, point_distance[c - 1]);
      if (m >= kUnreachedDistance) continue;
      for (const std::uint32_t c : front.faces[f]) point_distance[c - 1] = std::min(point_distance[c - 1], m + 1);
    }
  }
  face_distance.clear();
  for (std::size_t f = 0; f < near; ++f) {
    const auto& face = front.faces[f];
    face_distance.push_back(point_distance[face[0] - 1] + point_distance[face[1] - 1] + point_distance[face[2] - 1]);
  }
  // The edges filed under their lower end and the faces under each of
  // their distinct corners: counted, summed into range ends, then filled
  // from the last face backwards, so that each start ends at the start of
  // its range and each point's faces are ascending (the edges' order within
  // a range does not matter: they are only searched).
  const auto distinct = [](const std::array<std::uint32_t, 3>& face, int k) {
    return k == 0 || (face[k] != face[0] && (k == 1 || face[k] != face[1]));
  };
  edge_start.assign(point_count + 2, 0);
  face_start.assign(point_count + 2, 0);
  for (std::size_t f = 0; f < near; ++f) {
    const auto& face = front.faces[f];
    for (int k = 0; k < 3; ++k) {
      ++edge_start[std::min(face[k], face[(k + 1) % 3])];
      if (distinct(face, k)) ++face_start[face[k]];
    }
  }
  for (std::size_t p = 1; p < edge_start.size(); ++p) {
    edge_start[p] += edge_start[p - 1];
    face_start[p] += face_start[p - 1];
  }
  edge_ends.resize(edge_start.back());
  face_at.resize(face_start.back());
  for (std::size_t f = near; f-- > 0;) {
    const auto& face = front.faces[f];
    for (int k = 0; k < 3; ++k) {
      const std::uint32_t a = face[k];
      const std::uint32_t b = face[(k + 1) % 3];
      edge_ends[--edge_start[std::min(a, b)]] = std::max(a, b);
      if (distinct(face, k)) face_at[--face_start[a]] = static_cast<std::uint32_t>(f + 1);
    }
  }
  neighbour_row.assign(point_count + 1, 0);
  neighbour_count.assign(point_count + 1, kNotGathered);
  neighbours.clear();
}

std::span<const std::uint32_t> RuleSearch::neighbours_of(std::uint32_t p) {
  if (neighbour_count[p] == kNotGathered) {
    const auto begin = static_cast<std::uint32_t>(neighbours.size());
    for (std::uint32_t k = face_start[p]; k < face_start[p + 1]; ++k) {
      for (const std::uint32_t c : filed_faces[face_at[k] - 1]) {
        if (c != p) neighbours.push_back(c);
      }
    }
    const auto row = neighbours.begin() + begin;
    std::sort(row, neighbours.end());
    neighbours.erase(std::unique(row, neighbours.end()), neighbours.end());
    neighbour_row[p] = begin;
    neighbour_count[p] = static_cast<std::uint32_t>(neighbours.size()) - begin;
  }
  return std::span<const std::uint32_t>(neighbours).subspan(neighbour_row[p], neighbour_count[p]);
}

bool RuleSearch::is_front_edge(std::uint32_t a, std::uint32_t b) const {
  const std::uint32_t low = std::min(a, b);
  const std::uint32_t high = std::max(a, b);
  if (low == 0 || low + 1 >= edge_start.size()) return false;
  const auto begin = edge_ends.begin() + edge_start[low];
  const auto end = edge_ends.begin() + edge_start[low + 1];
  return std::find(begin, end, high) != end;
}

}  // namespace vossic::tools::tetrahedralize::rules
