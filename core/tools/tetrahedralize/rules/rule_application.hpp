#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/math/vector3.hpp"
#include "core/tools/tetrahedralize/rules/volume_rule.hpp"

namespace vossic::tools::tetrahedralize::rules {

// Whether a free old point of a rule may be matched to a local point.
enum class PointPermission : std::uint8_t {
  Behind = 0,   // the point lies on the far side of the base face
  Refused = 1,  // the pass refuses it at this level
  Allowed = 2,
};

// The front around one base face in the base face's frame (the base face
// near (0,0,0), (1,0,0), (0.5,0.866,0), the volume to fill at negative z).
// Point and face numbers are 1-based into these lists.
struct LocalFront {
  std::span<const Vector3> points;
  // One per point.
  std::span<const PointPermission> permissions;
  // Three point numbers each, oriented as the front; face 1 is the base face.
  std::span<const std::array<std::uint32_t, 3>> faces;
  // Faces 1 … near_face_count may be matched by old faces and count for
  // distances and front edges; the others only take part in the zone tests.
  std::size_t near_face_count = 0;
};

// The best rule found for a local front, in local numbering: old points are
// local point numbers, new points follow the local points in rule order.
struct RuleApplication {
  std::vector<Vector3> new_points;
  // New faces that coincide with no existing front face.
  std::vector<std::array<std::uint32_t, 3>> new_faces;
  // Images of the deleted old faces, then front faces met by a new face.
  std::vector<std::uint32_t> deleted_faces;
  std::vector<std::array<std::uint32_t, 4>> elements;
  // Index of the applied rule in the rule list, from 0.
  std::size_t rule = 0;

  bool operator==(const RuleApplication&) const = default;
};

// How many recent blocking faces a mapping asks first.
inline constexpr std::size_t kBlockingFaceHints = 4;

// The working state of one application call over one local front. A rule
// set keeps one and prepares it again for every call, so its buffers keep
// their room from one base face to the next.
struct RuleSearch {
  // Per local point.
  std::vector<std::int32_t> point_distance;
  std::vector<std::int32_t> usage;
  // The old point mapped onto each local point while the blocked-face test
  // of a mapping runs, 0 otherwise.
  std::vector<std::uint32_t> point_owner;
  // Per near face.
  std::vector<std::int32_t> face_distance;
  // The near faces at each point in ascending order: the faces at point p are face_at[face_start[p] … face_start[p + 1]).
  std::vector<std::uint32_t> face_start;
  std::vector<std::uint32_t> face_at;
  // The points joined to a local point by a near-face edge, ascending and
  // without repeats, gathered from its faces the first time a point search
  // asks (they depend only on the near faces): the row of point p is
  // neighbours[neighbour_row[p] … neighbour_row[p] + neighbour_count[p]),
  // and a row is not gathered yet while neighbour_count[p] is kNotGathered.
  std::vector<std::uint32_t> neighbour_row;
  std::vector<std::uint32_t> neighbour_count;
  std::vector<std::uint32_t> neighbours;
  // Per point, the last point whose row took it since the front was filed,
  // 0 for none.
  std::vector<std::uint32_t> neighbour_mark;
  // Per local face.
  std::vector<std::uint8_t> face_taken;
  // Per rule point and rule face of the rule being tried (they may be
  // longer: entries past the rule's points and faces mean nothing).
  std::vector<std::uint32_t> point_map;
  std::vector<std::uint32_t> face_map;
  std::vector<std::uint32_t> face_rotation;
  // Scratch of the mapping search and evaluation.
  std::vector<std::uint32_t> free_points;
  // Per rule edge with a free end: the depth of its later free point in the
  // point search and its other end.
  std::vector<std::array<std::uint32_t, 2>> free_edges;
  std::vector<Vector3> positions;
  std::vector<double> displacement;
  std::vector<double> moved;
  // The local point (0-based) found in the free zone by the last mapping
  // that failed there, and the local faces found blocking the latest ones
  // (latest first; neighbouring mappings are often blocked by one of a few
  // faces), asked first for the next mapping; past the end when none.
  std::size_t zone_point_hint = 0;
  std::array<std::size_t, kBlockingFaceHints> blocking_face_hints{};
  // Per local face, the stamp of the last mapping that found it clear of
  // its zone before the ordered scan of the blocked-face test.
  std::vector<std::uint32_t> face_clear_stamps;
  std::uint32_t clear_stamp = 0;
  // What the distances, edges and faces per point were filed from: the
  // point count, the near face count and all faces of the front.
  std::size_t filed_point_count = 0;
  std::size_t filed_near = 0;
  std::vector<std::array<std::uint32_t, 3>> filed_faces;
  // Whether every rule reads the distances only shallowly (see
  // VolumeRule::shallow_distances): they are then found to depth 2 only
  // (see file_faces). The rule set says so before each call.
  bool shallow_distances = false;
  double tolerance_limit = 0.0;
  float best_error = 0.0f;
  std::optional<RuleApplication> best;
  std::size_t rule_index = 0;

  RuleSearch() = default;
  RuleSearch(const LocalFront& front, double tolfak, std::int32_t level) { prepare(front, tolfak, level); }

  // Starts a new call over this front: distances and edges of the front,
  // the limits of the level, no best application yet.
  void prepare(const LocalFront& front, double tolfak, std::int32_t level);

  // Fills the distances and faces per point from the near faces.
  void file_faces(const LocalFront& front);
  // Whether local points a and b are joined by an edge of a near face,
  // read from b's neighbours (the matcher asks many points against few).
  bool is_front_edge(std::uint32_t a, std::uint32_t b) {
    if (a == 0 || b == 0 || a >= neighbour_count.size() || b >= neighbour_count.size()) return false;
    if (a == b) return joined_to_itself(a);
    // A row is short and ascending: a plain walk beats a binary search.
    for (const std::uint32_t n : neighbours_of(b)) {
      if (n >= a) return n == a;
    }
    return false;
  }
  // The points joined to local point p by an edge of a near face; a row
  // stays where it is until the front is filed again.
  std::span<const std::uint32_t> neighbours_of(std::uint32_t p) {
    if (neighbour_count[p] == kNotGathered) gather_neighbours(p);
    return {neighbours.data() + neighbour_row[p], neighbour_count[p]};
  }
  void gather_neighbours(std::uint32_t p);
  // Whether a near face repeats local point a (an edge from a to itself).
  bool joined_to_itself(std::uint32_t a) const;

  static constexpr std::uint32_t kNotGathered = 0xffffffffu;

 private:
  // The distances of the two sweeps, to every depth.
  void sweep_distances(const std::array<std::uint32_t, 3>* faces, std::size_t near);
  // The distances up to 2 from the base face (the first of `faces`) over
  // the near faces filed per point; the others stay unreached.
  void spread_distances(const std::array<std::uint32_t, 3>* faces);
  // Scratch of spread_distances: the points at distance 1.
  std::vector<std::uint32_t> first_ring;
};

}  // namespace vossic::tools::tetrahedralize::rules
