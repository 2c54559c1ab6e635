#include "core/tools/kernels/splinters/cage_cells.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>

#include "core/error/internal_fault.hpp"
#include "core/tools/common/newell_sum.hpp"
#include "core/tools/kernels/splinters/pair_key.hpp"

namespace vossic::tools::splinters::cage_cells {
namespace {

// A neighbour whose normal is this close to opposite folds straight back.
constexpr double kFoldsBack = -0.9999;
// Two candidates this close to parallel are the same choice; the first stays.
constexpr double kParallel = 0.9999;
// Distances from the current half face's plane within this count as coplanar.
constexpr double kCoplanar = 5e-5;
// A chosen best that lies this close to the current plane yields to any
// candidate behind it.
constexpr double kBestInPlane = 5e-6;
// A best this far in front of a candidate's plane yields to that candidate.
constexpr double kInFront = 1e-8;

using EdgeTable = std::unordered_map<std::uint64_t, std::vector<std::uint32_t>>;  // lookups only

EdgeTable edge_table(std::span<const HalfFace> faces) {
  EdgeTable table;
  for (std::uint32_t f = 0; f < faces.size(); ++f) {
    const auto& ids = faces[f].ids;
    for (std::size_t i = 0; i < ids.size(); ++i) table[directed_pair_key(ids[i], ids[(i + 1) % ids.size()])].push_back(f);
  }
  return table;
}

// The candidate across one edge of q that turns back most tightly behind q,
// if any.
std::optional<std::uint32_t> best_neighbour(std::span<const HalfFace> faces, std::span<const std::uint32_t> labels,
                                            std::uint32_t q, std::span<const std::uint32_t> candidates) {
  const HalfFace& current = faces[q];
  std::optional<std::uint32_t> best;
  for (std::uint32_t m : candidates) {
    if (labels[m] != 0) continue;
    const HalfFace& candidate = faces[m];
    if (current.normal.dot(candidate.normal) < kFoldsBack) continue;
    if (best && faces[*best].normal.dot(candidate.normal) > kParallel) continue;
    const double d = current.distance(candidate.centroid);
    if (std::isnan(d) || d >= kCoplanar) continue;
    if (std::fabs(d) < kCoplanar) {
      if (!best) best = m;
      continue;
    }
    // Behind q.
    if (!best) {
      best = m;
    } else if (candidate.distance(faces[*best].centroid) > kInFront ||
               std::fabs(current.distance(faces[*best].centroid)) < kBestInPlane) {
      best = m;
    }
  }
  return best;
}

// Every edge of the members, as an unordered pair, used exactly twice.
bool is_closed(std::span<const HalfFace> faces, std::span<const std::uint32_t> members) {
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> counts;
  for (std::uint32_t f : members) {
    const auto& ids = faces[f].ids;
    for (std::size_t i = 0; i < ids.size(); ++i) {
      const std::uint32_t a = ids[i], b = ids[(i + 1) % ids.size()];
      ++counts[{std::min(a, b), std::max(a, b)}];
    }
  }
  return std::all_of(counts.begin(), counts.end(), [](const auto& entry) { return entry.second == 2; });
}

}  // namespace

HalfFace HalfFace::make(std::vector<std::uint32_t> ids, std::span<const Vector3> positions) {
  std::vector<Vector3> corners;
  corners.reserve(ids.size());
  for (std::uint32_t v : ids) {
    error::ensure(v < positions.size(), "a half face names a cage vertex outside the positions");
    corners.push_back(positions[v]);
  }
  const Vector3 sum = newell_sum(corners);
  HalfFace face{std::move(ids), sum / sum.length(), mean(corners), 0.0};
  face.offset = -face.normal.dot(face.centroid);
  return face;
}

std::vector<HalfFace> half_faces(const PolygonMesh& cage, std::span<const Vector3> positions) {
  std::vector<HalfFace> forward, reversed;
  for (std::span<const std::uint32_t> polygon : cage.polygons()) {
    std::vector<std::uint32_t> ids(polygon.begin(), polygon.end());
    reversed.push_back(HalfFace::make({ids.rbegin(), ids.rend()}, positions));
    forward.push_back(HalfFace::make(std::move(ids), positions));
  }
  forward.insert(forward.end(), std::make_move_iterator(reversed.begin()), std::make_move_iterator(reversed.end()));
  return forward;
}

std::vector<Cell> cage_cells(std::span<const HalfFace> faces) {
  const EdgeTable table = edge_table(faces);
  std::vector<std::uint32_t> labels(faces.size(), 0);
  std::vector<Cell> cells;
  for (std::uint32_t r = 0; r < faces.size(); ++r) {
    if (labels[r] != 0) continue;
    const std::uint32_t label = r + 1;
    labels[r] = label;
    Cell members{r};
    std::vector<std::uint32_t> stack{r};
    while (!stack.empty()) {
      const std::uint32_t q = stack.back();
      stack.pop_back();
      const auto& ids = faces[q].ids;
      for (std::size_t i = 0; i < ids.size(); ++i) {
        const auto found = table.find(directed_pair_key(ids[(i + 1) % ids.size()], ids[i]));
        if (found == table.end()) continue;
        const std::vector<std::uint32_t>& candidates = found->second;
        const bool closed_here = std::any_of(candidates.begin(), candidates.end(),
                                             [&](std::uint32_t m) { return m != q && labels[m] == label; });
        if (closed_here) continue;
        if (const auto best = best_neighbour(faces, labels, q, candidates)) {
          labels[*best] = label;
          members.push_back(*best);
          stack.push_back(*best);
        }
      }
    }
    if (members.size() > 2 && is_closed(faces, members)) {
      std::sort(members.begin(), members.end());
      cells.push_back(std::move(members));
    }
  }
  return cells;
}

}  // namespace vossic::tools::splinters::cage_cells
