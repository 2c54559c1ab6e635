#include <algorithm>
#include <array>
#include <span>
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
  // The three rotations of a base face share their front: the distances
  // and faces per point (and the neighbours gathered from them) are filed
  // once for them, and the point and
  // faces found in the zones of one rotation are asked first in the next
  // (hints only order the tests, so any value is safe). The faces are
  // compared as one block of bytes, and a front met before was checked
  // when it was filed.
  const std::size_t near = std::min(front.near_face_count, front.faces.size());
  const bool same_front = point_count == filed_point_count && near == filed_near &&
                          front.faces.size() == filed_faces.size() &&
                          std::memcmp(front.faces.data(), filed_faces.data(), front.faces.size_bytes()) == 0;
  if (!same_front) {
    // A corner c names a point when c - 1 < point_count in unsigned terms.
    // The corners are read as one run of numbers, so that the check goes
    // several at a time.
    static_assert(sizeof(std::array<std::uint32_t, 3>) == 3 * sizeof(std::uint32_t));
    error::ensure(point_count < 0xffffffffu, "the local front has too many points");
    const auto limit = static_cast<std::uint32_t>(point_count);
    const auto* const bytes = reinterpret_cast<const unsigned char*>(front.faces.data());
    std::uint32_t missing = 0;
    for (std::size_t k = 0; k < 3 * front.faces.size(); ++k) {
      std::uint32_t corner;
      std::memcpy(&corner, bytes + k * sizeof corner, sizeof corner);
      missing |= static_cast<std::uint32_t>(corner - 1u >= limit);
    }
    error::ensure(missing == 0, "a local face refers to a missing point");
    file_faces(front);
    filed_point_count = point_count;
    filed_near = near;
    filed_faces.assign(front.faces.begin(), front.faces.end());
    zone_point_hint = point_count;
    blocking_face_hints.fill(front.faces.size());
    // The matcher gives back every count and taken face and the evaluation
    // every owner, so a front met again finds them clear.
    usage.assign(point_count, 0);
    point_owner.assign(point_count, 0);
    face_taken.assign(front.faces.size(), 0);
  }
  if (face_clear_stamps.size() < front.faces.size()) face_clear_stamps.resize(front.faces.size(), 0);
  // Both limits are single-precision values used in 64 bits.
  tolerance_limit = static_cast<float>(tolfak * level * level);
  best_error = static_cast<float>(kErrorPerLevel * level);
  best.reset();
  rule_index = 0;
}

void RuleSearch::sweep_distances(const std::array<std::uint32_t, 3>* faces, std::size_t near) {
  // Corner c's distance is distance[c - 1] (the offset folds into the
  // address; a pointer before the row would be undefined).
  std::int32_t* const distance = point_distance.data();
  // A face's corners are read once per sweep; a face with a repeated corner
  // stores the same value twice, as the corner-by-corner update would. A
  // face whose corners are all unreached stores them unchanged (no
  // distance is ever above kUnreachedDistance, so m + 1 is above them all),
  // which spares a poorly predicted branch.
  const auto relax = [distance](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    const std::int32_t da = distance[a - 1];
    const std::int32_t db = distance[b - 1];
    const std::int32_t dc = distance[c - 1];
    const std::int32_t m = std::min({da, db, dc}) + 1;
    distance[a - 1] = std::min(da, m);
    distance[b - 1] = std::min(db, m);
    distance[c - 1] = std::min(dc, m);
  };
  for (int sweep = 0; sweep < kDistanceSweeps; ++sweep) {
    for (std::size_t f = 0; f < near; ++f) {
      const auto [a, b, c] = faces[f];
      relax(a, b, c);
    }
  }
}

void RuleSearch::spread_distances(const std::array<std::uint32_t, 3>* faces) {
  // The sweeps never leave a point below its distance over the near faces
  // (a relaxed corner is one face from each of the others), and the first
  // sweep brings every point one face from the base face's corners down to
  // 1, the second every point one face from those down to 2. So they end
  // with the true distances up to 2 and at least 3 elsewhere. A shallow
  // rule compares a point distance only with 2 or less, or with unreached,
  // which every distance passes; and it compares a face's sum with 6 or
  // less, or with three unreached: a face with a corner at 3 or more has
  // its other corners at 2 or more, a sum of 7 or more. So the other
  // distances may as well stay unreached, and only the faces at the points
  // up to distance 1 need reading.
  static_assert(kShallowPointDistance <= 2 && kShallowFaceDistance < 3 + 2 + 2,
                "shallow rules read no distance the depth-2 spread leaves out");
  std::int32_t* const distance = point_distance.data();
  first_ring.clear();
  const auto reach = [&](std::uint32_t p, std::int32_t d, bool keep) {
    for (std::uint32_t k = face_start[p]; k < face_start[p + 1]; ++k) {
      for (const std::uint32_t c : faces[face_at[k] - 1]) {
        if (distance[c - 1] <= d) continue;
        distance[c - 1] = d;
        if (keep) first_ring.push_back(c);
      }
    }
  };
  for (const std::uint32_t corner : faces[0]) reach(corner, 1, true);
  for (const std::uint32_t p : first_ring) reach(p, 2, false);
}

void RuleSearch::file_faces(const LocalFront& front) {
  const std::size_t near = std::min(front.near_face_count, front.faces.size());
  const std::size_t point_count = front.points.size();
  const std::array<std::uint32_t, 3>* const faces = front.faces.data();
  point_distance.assign(point_count, kUnreachedDistance);
  std::int32_t* const distance = point_distance.data();
  for (const std::uint32_t corner : faces[0]) distance[corner - 1] = 0;
  static_assert(kDistanceSweeps == 2, "a shallow reading of two sweeps stops at depth 2");
  if (!shallow_distances) sweep_distances(faces, near);
  // The faces filed under each of their distinct corners: counted, summed
  // into range ends, then filled from the last face backwards, so that each
  // start ends at the start of its range and each point's faces are
  // ascending. A face with a repeated corner is filed under it once.
  face_start.assign(point_count + 2, 0);
  std::uint32_t* const faces_at = face_start.data();
  for (std::size_t f = 0; f < near; ++f) {
    const auto [a, b, c] = faces[f];
    ++faces_at[a];
    faces_at[b] += b != a ? 1u : 0u;
    faces_at[c] += c != a && c != b ? 1u : 0u;
  }
  for (std::size_t p = 1; p < point_count + 2; ++p) faces_at[p] += faces_at[p - 1];
  face_at.resize(faces_at[point_count + 1]);
  std::uint32_t* const at = face_at.data();
  for (std::size_t f = near; f-- > 0;) {
    const auto [a, b, c] = faces[f];
    const auto number = static_cast<std::uint32_t>(f + 1);
    at[--faces_at[a]] = number;
    if (b != a) at[--faces_at[b]] = number;
    if (c != a && c != b) at[--faces_at[c]] = number;
  }
  if (shallow_distances && near > 0) spread_distances(faces);
  face_distance.resize(near);
  for (std::size_t f = 0; f < near; ++f) {
    const auto [a, b, c] = faces[f];
    face_distance[f] = distance[a - 1] + distance[b - 1] + distance[c - 1];
  }
  neighbour_row.assign(point_count + 1, 0);
  neighbour_count.assign(point_count + 1, kNotGathered);
  neighbour_mark.assign(point_count + 1, 0);
  neighbours.clear();
  // Each point's row holds at most two points per face at it, so with this
  // room gathering a row never moves the rows handed out before it (the
  // point search walks one row while the edge test gathers others).
  neighbours.reserve(2 * face_at.size());
}

void RuleSearch::gather_neighbours(std::uint32_t p) {
  const auto begin = static_cast<std::uint32_t>(neighbours.size());
  // A neighbour is met at both faces of its edge: its mark keeps the second
  // meeting out, and only the points left are sorted.
  for (std::uint32_t k = face_start[p]; k < face_start[p + 1]; ++k) {
    for (const std::uint32_t c : filed_faces[face_at[k] - 1]) {
      if (c == p || neighbour_mark[c] == p) continue;
      neighbour_mark[c] = p;
      neighbours.push_back(c);
    }
  }
  std::sort(neighbours.begin() + begin, neighbours.end());
  neighbour_row[p] = begin;
  neighbour_count[p] = static_cast<std::uint32_t>(neighbours.size()) - begin;
}

bool RuleSearch::joined_to_itself(std::uint32_t a) const {
  for (std::uint32_t k = face_start[a]; k < face_start[a + 1]; ++k) {
    const auto& face = filed_faces[face_at[k] - 1];
    if (std::ranges::count(face, a) > 1) return true;
  }
  return false;
}

}  // namespace vossic::tools::tetrahedralize::rules
