#include "core/tools/tetrahedralize/rules/rule_application.hpp"

#include <algorithm>
#include <cmath>

#include "core/tools/tetrahedralize/rules/mapping_evaluation.hpp"
#include "core/tools/tetrahedralize/rules/rule_parser.hpp"

namespace vossic::tools::tetrahedralize::rules {
namespace {

// The rotation of a face that has not been tried yet; advancing from it
// starts at rotation 1 of the next face.
constexpr std::uint32_t kUntried = 3;

// Enumerates every mapping of one rule onto the local front and hands each
// complete one to the evaluation.
class RuleMatcher {
 public:
  RuleMatcher(const LocalFront& front, VolumeRule& rule, RuleSearch& search, std::int32_t level, std::uint32_t rotation)
      : front_(front), rule_(rule), search_(search), level_(level), rotation_(rotation) {}

  // The usage counts and taken faces come in clear from the search's
  // preparation and leave clear: every face and point the enumeration takes
  // it gives back, and the base face is given back last.
  void run() {
    reset_maps();
    map_base_face();
    enumerate();
    unmap_base_face();
  }

 private:
  void enumerate() {
    const std::uint32_t face_count = rule_.old_face_count;
    std::uint32_t k = 2;
    for (;;) {
      if (k > face_count) {
        search_points();
        if (face_count == 1) return;
        k = face_count;
        release_face(k);
        continue;
      }
      if (take_next_candidate(k)) {
        ++k;
        continue;
      }
      search_.face_map[k - 1] = 0;
      search_.face_rotation[k - 1] = kUntried;
      --k;
      if (k == 1) return;
      release_face(k);
    }
  }

  // The maps only grow, so that after the first rules of a pass clearing
  // them is a short fill; entries past this rule's points and faces are
  // never read.
  void reset_maps() {
    const auto clear = [](std::vector<std::uint32_t>& map, std::size_t size, std::uint32_t value) {
      if (map.size() < size) map.resize(size);
      std::fill_n(map.begin(), size, value);
    };
    clear(search_.point_map, rule_.points.size(), 0);
    clear(search_.face_map, rule_.faces.size(), 0);
    clear(search_.face_rotation, rule_.faces.size(), kUntried);
  }

  void map_base_face() {
    const auto& base = front_.faces[0];
    const std::uint32_t r = rotation_ % 3;
    for (std::uint32_t c = 0; c < 3; ++c) {
      const std::uint32_t local = base[(r + c) % 3];
      search_.point_map[rule_.faces[0][c] - 1] = local;
      ++search_.usage[local - 1];
    }
    search_.face_map[0] = 1;
    search_.face_rotation[0] = rotation_;
    search_.face_taken[0] = 1;
  }

  void unmap_base_face() {
    for (const std::uint32_t local : front_.faces[0]) --search_.usage[local - 1];
    search_.face_taken[0] = 0;
  }

  bool within_tolerance(std::uint32_t rule_point, std::uint32_t local) const {
    const double distance = (front_.points[local - 1] - rule_.points[rule_point - 1]).length_squared();
    return distance * rule_.tolerances[rule_point - 1] <= search_.tolerance_limit;
  }

  // Local face f at rotation s as the image of rule face k, whose corners
  // are mapped onto `mapped` (0 where not yet): corner c of the rule face
  // goes onto local corner (s + c) mod 3, read from a table (s + c is at
  // most 5).
  bool fits(std::uint32_t k, std::uint32_t f, std::uint32_t s, const std::array<std::uint32_t, 3>& mapped) const {
    static constexpr std::array<std::uint8_t, 6> kModThree{0, 1, 2, 0, 1, 2};
    const auto& local = front_.faces[f - 1];
    for (std::uint32_t c = 0; c < 3; ++c) {
      if (mapped[c] != 0 && mapped[c] != local[kModThree[s + c]]) return false;
    }
    const auto& rule_face = rule_.faces[k - 1];
    for (std::uint32_t c = 0; c < 3; ++c) {
      if (mapped[c] != 0) continue;
      const std::uint32_t target = local[kModThree[s + c]];
      if (search_.usage[target - 1] != 0 || !within_tolerance(rule_face[c], target)) return false;
    }
    return true;
  }

  // Advances rule face k to its next fitting local face and takes it.
  bool take_next_candidate(std::uint32_t k) {
    std::uint32_t f = search_.face_map[k - 1];
    std::uint32_t s = search_.face_rotation[k - 1] + 1;
    if (s > 3) {
      ++f;
      s = 1;
    }
    const std::int32_t limit = rule_.face_distances[k - 1];
    // The corners mapped so far stay as they are while face k looks for
    // its image, so they are read once for every face and rotation tried.
    const auto& rule_face = rule_.faces[k - 1];
    const std::array<std::uint32_t, 3> mapped{search_.point_map[rule_face[0] - 1], search_.point_map[rule_face[1] - 1],
                                              search_.point_map[rule_face[2] - 1]};
    const auto try_rotations = [&](std::uint32_t g, std::uint32_t first_rotation) {
      for (std::uint32_t r = first_rotation; r <= 3; ++r) {
        if (fits(k, g, r, mapped)) {
          take_face(k, g, r);
          return true;
        }
      }
      return false;
    };
    const auto try_face = [&](std::uint32_t g, std::uint32_t first_rotation) {
      if (search_.face_distance[g - 1] > limit || search_.face_taken[g - 1]) return false;
      return try_rotations(g, first_rotation);
    };
    // A face fits only where it holds the local point of a corner already
    // mapped, so only the faces at that point are tried, in the same
    // ascending order as the scan over all near faces.
    const std::uint32_t held = mapped[0] != 0 ? 0 : mapped[1] != 0 ? 1 : 2;
    const std::uint32_t fixed = mapped[held];
    if (fixed != 0) {
      // Of a face without a repeated point only the rotation that lays rule
      // corner `held` on the face's corner at `fixed` can fit: rotation r
      // lays corner c on face corner (r + c) mod 3, and r runs from 1 to 3.
      static constexpr std::array<std::uint8_t, 6> kRotationLaying{3, 1, 2, 3, 1, 2};
      const std::uint32_t first = search_.face_start[fixed];
      const std::uint32_t end = search_.face_start[fixed + 1];
      const std::uint32_t* const at = search_.face_at.data();
      // Face numbers start at 1: a rule face not placed yet starts at the
      // first face there without a search.
      const std::uint32_t start =
          f == 1 ? first : static_cast<std::uint32_t>(std::lower_bound(at + first, at + end, f) - at);
      for (std::uint32_t e = start; e != end; ++e) {
        const std::uint32_t g = at[e];
        if (search_.face_distance[g - 1] > limit || search_.face_taken[g - 1]) continue;
        const std::uint32_t first_rotation = g == f ? s : 1;
        const auto& local = front_.faces[g - 1];
        if (local[0] == local[1] || local[1] == local[2] || local[0] == local[2]) {
          if (try_rotations(g, first_rotation)) return true;
          continue;
        }
        const std::uint32_t corner = local[0] == fixed ? 0 : local[1] == fixed ? 1 : 2;
        const std::uint32_t r = kRotationLaying[corner + 3 - held];
        if (r >= first_rotation && fits(k, g, r, mapped)) {
          take_face(k, g, r);
          return true;
        }
      }
      return false;
    }
    // Only near faces have distances; the search never goes past them.
    for (; f <= search_.face_distance.size(); ++f, s = 1) {
      if (try_face(f, s)) return true;
    }
    return false;
  }

  void take_face(std::uint32_t k, std::uint32_t f, std::uint32_t s) {
    search_.face_map[k - 1] = f;
    search_.face_rotation[k - 1] = s;
    search_.face_taken[f - 1] = 1;
    const auto& local = front_.faces[f - 1];
    for (std::uint32_t c = 0; c < 3; ++c) {
      search_.point_map[rule_.faces[k - 1][c] - 1] = local[(s + c) % 3];
      ++search_.usage[local[(s + c) % 3] - 1];
    }
  }

  // Undoes the taking of rule face k; its map entry stays as the cursor.
  void release_face(std::uint32_t k) {
    const std::uint32_t f = search_.face_map[k - 1];
    search_.face_taken[f - 1] = 0;
    for (const std::uint32_t local : front_.faces[f - 1]) --search_.usage[local - 1];
    for (const std::uint32_t corner : rule_.faces[k - 1]) {
      std::uint32_t& mapped = search_.point_map[corner - 1];
      if (mapped != 0 && search_.usage[mapped - 1] == 0) mapped = 0;
    }
  }

  bool point_candidate(std::uint32_t rule_point, std::uint32_t local) const {
    return search_.usage[local - 1] == 0 &&
           search_.point_distance[local - 1] <= rule_.point_distances[rule_point - 1] &&
           front_.permissions[local - 1] == PointPermission::Allowed && within_tolerance(rule_point, local);
  }

  // The rule's edges sorted for the point search: per free point (in
  // depth order) the edges to points mapped before it. An edge to a new
  // point never lies in the front, so no mapping of such a rule is
  // evaluated. False when the edges between points the faces fixed are not
  // all in the front: then no assignment of the free points passes.
  bool file_edges(const std::vector<std::uint32_t>& free_points) {
    search_.free_edges.clear();
    for (const RuleEdge& edge : rule_.edges) {
      const std::uint32_t a = edge[0];
      const std::uint32_t b = edge[1];
      if (a > rule_.old_point_count || b > rule_.old_point_count) return false;
      const auto depth_of = [&](std::uint32_t p) -> std::size_t {
        const auto at = std::ranges::find(free_points, p);
        return at == free_points.end() ? 0 : static_cast<std::size_t>(at - free_points.begin()) + 1;
      };
      const std::size_t da = depth_of(a);
      const std::size_t db = depth_of(b);
      if (da == 0 && db == 0) {
        if (!search_.is_front_edge(search_.point_map[a - 1], search_.point_map[b - 1])) return false;
        continue;
      }
      // Filed at the later of the two points, with the earlier as its end.
      if (da > db) {
        search_.free_edges.push_back({static_cast<std::uint32_t>(da - 1), b});
      } else {
        search_.free_edges.push_back({static_cast<std::uint32_t>(db - 1), a});
      }
    }
    return true;
  }

  // The first rule point a free point at this depth must be joined to by a
  // front edge, 0 when none.
  std::uint32_t anchor(std::size_t depth) const {
    for (const auto& [d, other] : search_.free_edges) {
      if (d == depth) return other;
    }
    return 0;
  }

  // Whether every edge from the free point at this depth to a point mapped
  // before it lies in the front, with the free point at `local`.
  bool edges_reach(std::size_t depth, std::uint32_t local) const {
    for (const auto& [d, other] : search_.free_edges) {
      if (d == depth && !search_.is_front_edge(local, search_.point_map[other - 1])) return false;
    }
    return true;
  }

  // Assigns the old points no face fixed, depth first, evaluating every
  // complete assignment whose rule edges all lie in the front. Only those
  // can pass the evaluation, which has no effect on a mapping it refuses
  // there, so the others are not enumerated: a point joined by a rule edge
  // to a mapped one is taken only among that one's front neighbours (in
  // ascending order, as the scan over all local points meets them), and a
  // partial assignment with an edge outside the front is not completed.
  void search_points() {
    std::vector<std::uint32_t>& free_points = search_.free_points;
    free_points.clear();
    for (std::uint32_t i = 1; i <= rule_.old_point_count; ++i) {
      if (search_.point_map[i - 1] == 0) free_points.push_back(i);
    }
    if (!file_edges(free_points)) return;
    const auto local_count = static_cast<std::uint32_t>(front_.points.size());
    std::size_t depth = 0;
    for (;;) {
      if (depth == free_points.size()) {
        evaluate();
        if (depth == 0) return;
        --depth;
      }
      const std::uint32_t i = free_points[depth];
      std::uint32_t& mapped = search_.point_map[i - 1];
      if (mapped != 0) --search_.usage[mapped - 1];
      std::uint32_t next = local_count + 1;
      const auto fits_here = [&](std::uint32_t local) { return point_candidate(i, local) && edges_reach(depth, local); };
      if (const std::uint32_t joined = anchor(depth); joined != 0) {
        const std::span<const std::uint32_t> row = search_.neighbours_of(search_.point_map[joined - 1]);
        for (auto at = std::upper_bound(row.begin(), row.end(), mapped); at != row.end(); ++at) {
          if (*at <= local_count && fits_here(*at)) {
            next = *at;
            break;
          }
        }
      } else {
        next = mapped + 1;
        while (next <= local_count && !fits_here(next)) ++next;
      }
      if (next <= local_count) {
        mapped = next;
        ++search_.usage[next - 1];
        ++depth;
      } else {
        mapped = 0;
        if (depth == 0) return;
        --depth;
      }
    }
  }

  void evaluate() { evaluate_mapping(front_, rule_, search_, level_); }

  const LocalFront& front_;
  VolumeRule& rule_;
  RuleSearch& search_;
  std::int32_t level_;
  std::uint32_t rotation_;
};

}  // namespace

std::optional<RuleApplication> RuleSet::apply(const LocalFront& front, std::int32_t level, std::uint32_t rotation) {
  // Every rule counts, not only those of this level: the distances filed
  // serve the next calls over the same front.
  search.shallow_distances = std::ranges::all_of(rules, &VolumeRule::shallow_distances);
  search.prepare(front, tolfak, level);
  for (std::size_t r = 0; r < rules.size(); ++r) {
    if (rules[r].quality > level) continue;
    search.rule_index = r;
    RuleMatcher(front, rules[r], search, level, rotation).run();
  }
  std::optional<RuleApplication> best = std::move(search.best);
  search.best.reset();
  return best;
}

}  // namespace vossic::tools::tetrahedralize::rules
