/*
 * Works out which way each closed island faces and how the islands nest, then reports the
 * combinations that do not fit together. One facing flag per island comes first; inward islands
 * that cross another are reported from it, and the rest are compared with their innermost
 * container. Crossing pairs must therefore be known before this runs. One ray generator is handed
 * by reference through the containment tests, so the order in which islands and vertices are
 * visited is part of the result's reproducibility.
 */
#include "core/tools/mesh_verification/orientation.hpp"

#include <cmath>
#include <optional>
#include <set>

#include "core/tools/mesh_verification/containment.hpp"

namespace vossic::tools::mesh_verification::orientation {

namespace {

using namespace mesh_issue;
using IslandPair = std::array<std::uint32_t, 2>;

// x carries over from slot to slot, so slot i holds the value after i + 1 steps from 1.
constexpr auto initial_table = [] {
  std::array<std::uint32_t, ShuffledGenerator::slot_count> table{};
  std::uint32_t x = 1;
  for (auto& slot : table) slot = x = ShuffledGenerator::step(x);
  return table;
}();
// One step past the last slot, so the chain goes on without repeating a table value's position.
constexpr std::uint32_t initial_state = ShuffledGenerator::step(initial_table.back());

// Pins both ends of the chain at compile time: a change to the step or to the slot count stops the
// build instead of silently changing the rays.
static_assert(initial_table.front() == 0x3c88596cu && initial_table.back() == 0x2d61d521u);
static_assert(initial_state == 0x558aec0cu);

// An island can stand in either place of a pair, and the set is ordered by the first place, so
// this scans instead of looking up.
bool crosses_any(const self_intersection::IslandPairs& pairs, std::uint32_t island) {
  for (const IslandPair& pair : pairs) {
    if (pair[0] == island || pair[1] == island) return true;
  }
  return false;
}

// (a, b): island a lies inside island b.
std::set<IslandPair> containment(const Surface& surface, const Islands& islands,
                                 const self_intersection::IslandPairs& crossing_islands, ShuffledGenerator& rays) {
  std::set<IslandPair> inside;
  const auto count = static_cast<std::uint32_t>(islands.islands.size());
  // Nesting needs two islands; with fewer, no point is tested and the generator is left untouched.
  if (count < 2) return inside;
  for (std::uint32_t a = 0; a < count; ++a) {
    for (std::uint32_t b = 0; b < count; ++b) {
      // The two sets use different key orders: `inside` holds (inner, outer), so {b, a} asks
      // whether b was already found inside a, while crossing pairs are stored smaller first and
      // need the min/max.
      if (b == a || inside.contains({b, a}) || crossing_islands.contains({std::min(a, b), std::max(a, b)})) continue;
      const Island& inner = islands.islands[a];
      std::size_t inside_count = 0;
      for (std::uint32_t vertex : inner.vertices) {
        if (containment::point_inside_island(surface, vertex, islands.islands[b], rays)) ++inside_count;
      }
      // A strict majority is required: with 4 vertices, 2 inside give 4 > 4 and fail, 3 give 6 > 4
      // and pass. An island without vertices is inside nothing.
      if (2 * inside_count > inner.vertices.size()) inside.insert({a, b});
    }
  }
  return inside;
}

// The container of b that lies inside every other container of b.
std::optional<std::uint32_t> innermost_container(const std::set<IslandPair>& inside, std::uint32_t b,
                                                 std::uint32_t count) {
  std::optional<std::uint32_t> container;
  for (std::uint32_t c = 0; c < count; ++c) {
    if (!inside.contains({b, c})) continue;
    // A candidate is replaced only by one that lies inside it. If b is in 0 and 2, and 2 is in 0,
    // the scan takes 0 first and then moves on to 2.
    if (!container || inside.contains({c, *container})) container = c;
  }
  return container;
}

}  // namespace

ShuffledGenerator initial_ray_generator() { return ShuffledGenerator(initial_table, initial_state, initial_state); }

bool has_inward_normals(const Surface& surface, const Island& island) {
  if (island.vertices.empty()) return false;
  Vector3 sum;
  for (std::uint32_t v : island.vertices) sum += surface.unique_position(v);
  const Vector3 centroid = sum / static_cast<double>(island.vertices.size());

  std::uint32_t farthest = island.vertices.front();
  // Starts below any squared length so the first vertex is accepted even at distance 0; on a tie
  // the earlier vertex stays.
  double farthest_squared = -1.0;
  for (std::uint32_t v : island.vertices) {
    const double squared = (surface.unique_position(v) - centroid).length_squared();
    if (squared > farthest_squared) {
      farthest_squared = squared;
      farthest = v;
    }
  }
  const Vector3 radial = surface.unique_position(farthest) - centroid;

  // The edge at the farthest vertex most nearly perpendicular to the radius:
  // its faces are the ones that look most squarely outward or inward there.
  const surface::UniqueEdge* chosen = nullptr;
  double chosen_alignment = 0.0;
  for (std::uint32_t e : island.edges) {
    const surface::UniqueEdge& edge = surface.unique_edges[e];
    if (edge.vertices[0] != farthest && edge.vertices[1] != farthest) continue;
    const Vector3 direction = surface.unique_position(edge.vertices[0]) - surface.unique_position(edge.vertices[1]);
    // The radius is left unnormalised: it scales every candidate alike, so the comparison is
    // unaffected.
    const double alignment = std::fabs((direction / direction.length()).dot(radial));
    if (chosen == nullptr || alignment < chosen_alignment) {
      chosen = &edge;
      chosen_alignment = alignment;
    }
  }
  if (chosen == nullptr) return false;

  const double first = surface.loops[chosen->uses[0].loop].plane.normal.dot(radial);
  const double second =
      chosen->uses.size() > 1 ? surface.loops[chosen->uses[1].loop].plane.normal.dot(radial) : first;
  // The face that looks more squarely along the radius decides, and a tie keeps the first. With
  // 0.1 and -0.8 the second wins and the island counts as inward.
  const double decisive = std::fabs(first) < std::fabs(second) ? second : first;
  return decisive < 0.0;
}

void orientation_issues(const Surface& surface, const Islands& islands,
                        const self_intersection::IslandPairs& crossing_islands, ShuffledGenerator& rays,
                        MeshIssues& issues) {
  const auto count = static_cast<std::uint32_t>(islands.islands.size());
  std::vector<bool> inward(count);
  for (std::uint32_t i = 0; i < count; ++i) inward[i] = has_inward_normals(surface, islands.islands[i]);

  for (std::uint32_t i = 0; i < count; ++i) {
    if (inward[i] && crosses_any(crossing_islands, i)) issues.push_back(InwardIsland{i});
  }

  const std::set<IslandPair> inside = containment(surface, islands, crossing_islands, rays);
  std::vector<std::uint32_t> outermost_inward;
  for (std::uint32_t b = 0; b < count; ++b) {
    const std::optional<std::uint32_t> container = innermost_container(inside, b, count);
    if (container) {
      // Facing should alternate with depth: an outward shell 0 holding an inward island 1 is
      // accepted, while two outward ones give NestedIsland{false, 1, 0}.
      if (inward[b] == inward[*container]) issues.push_back(NestedIsland{inward[b], b, *container});
    } else if (inward[b]) {
      outermost_inward.push_back(b);
    }
  }
  if (!outermost_inward.empty()) issues.push_back(InwardIslands{count, std::move(outermost_inward)});
}

}  // namespace vossic::tools::mesh_verification::orientation
