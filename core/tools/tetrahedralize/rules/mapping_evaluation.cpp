#include "core/tools/tetrahedralize/rules/mapping_evaluation.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vossic::tools::tetrahedralize::rules {
namespace {

// The free zone shrinks towards its limit as the level rises: scale = level + 5.
constexpr double kZoneScaleOffset = 5.0;
// Elements flatter than this get kFlatError, which no level below 2e9 accepts.
constexpr double kFlatVolume = -1e-8;
constexpr float kFlatError = 1e10f;
// The triple product every checked tetrahedron must stay below.
constexpr double kOrientationLimit = -1e-9;
constexpr double kOneThird = 0.3333333333333333;
// (L³ / −v)^(1/3) of the regular tetrahedron is 12 × 0.561…; the measure
// divides by 12 so that a regular element reads about 0.56.
constexpr double kErrorDivisor = 12.0;

double triple(const std::vector<Vector3>& p, const RuleTetrahedron& t) {
  const Vector3& a = p[t[0] - 1];
  return (p[t[1] - 1] - a).dot((p[t[2] - 1] - a).cross(p[t[3] - 1] - a));
}

float element_error(const std::vector<Vector3>& p, const RuleTetrahedron& t) {
  const double v = triple(p, t);
  if (v > kFlatVolume) return kFlatError;
  double edges = 0.0;
  for (int i = 0; i < 4; ++i) {
    for (int j = i + 1; j < 4; ++j) edges += (p[t[j] - 1] - p[t[i] - 1]).length();
  }
  return static_cast<float>(std::pow(edges * edges * edges / -v, kOneThird) / kErrorDivisor);
}

// The normal axis first, as in triangle_box_meets below.
bool inside_box(const Vector3& p, const Vector3& low, const Vector3& high) {
  for (const int axis : {2, 0, 1}) {
    if (p[axis] < low[axis] || p[axis] > high[axis]) return false;
  }
  return true;
}

// Whether the box of triangle (a, b, c) meets the box [low, high]; the
// triangle's box is read off its corners where it is asked, as most faces
// of a local front are never asked.
bool triangle_box_meets(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& low,
                        const Vector3& high) {
  // The axes in any order give the same answer; asked along the base
  // face's normal first (the zone lies below the base face), a face that
  // misses the zone is refused sooner.
  for (const int axis : {2, 0, 1}) {
    if (std::max({a[axis], b[axis], c[axis]}) < low[axis] || high[axis] < std::min({a[axis], b[axis], c[axis]})) {
      return false;
    }
  }
  return true;
}

double perimeter(const std::vector<Vector3>& p, const RuleFace& face) {
  return (p[face[1] - 1] - p[face[0] - 1]).length() + (p[face[2] - 1] - p[face[1] - 1]).length() +
         (p[face[0] - 1] - p[face[2] - 1]).length();
}

class MappingEvaluation {
 public:
  MappingEvaluation(const LocalFront& front, VolumeRule& rule, RuleSearch& search, std::int32_t level)
      : front_(front), rule_(rule), search_(search), level_(level) {}

  // The orientation needs only the mapped positions and comes first. Every
  // test is free of side effects on the answer (the hints of the zone
  // tests only order them), so their order does not change which mapping
  // wins: the faces that blocked the latest mappings refuse about three in
  // four of the mappings placed, so they are asked before the elements'
  // error, which takes square roots and a power per element. The rule's
  // edges are not asked again: the matcher hands over only mappings whose
  // rule edges all lie in the front.
  void run() {
    place_points();
    const std::vector<Vector3>& positions = search_.positions;
    const bool oriented = std::ranges::all_of(
        rule_.checks, [&positions](const RuleTetrahedron& t) { return triple(positions, t) < kOrientationLimit; });
    if (!oriented) return;
    rule_.place_zone_points(positions, level_ + kZoneScaleOffset);
    float error = 0.0f;
    const auto better = [&] {
      for (const RuleTetrahedron& element : rule_.elements) error = std::max(error, element_error(positions, element));
      return error < search_.best_error;
    };
    if (!zone_clear(better)) return;
    if (!new_points_in_zone() || !length_allowed()) return;
    search_.best_error = error;
    search_.best = build_application();
  }

 private:
  void place_points() {
    const std::uint32_t old_count = rule_.old_point_count;
    std::vector<Vector3>& positions = search_.positions;
    // Every entry is written below.
    positions.resize(rule_.points.size());
    for (std::uint32_t i = 0; i < old_count; ++i) positions[i] = front_.points[search_.point_map[i] - 1];
    if (rule_.points.size() == old_count) return;
    std::vector<double>& displacement = search_.displacement;
    displacement.resize(3 * std::size_t{old_count});
    for (std::uint32_t i = 0; i < old_count; ++i) {
      const Vector3 d = positions[i] - rule_.points[i];
      displacement[3 * i] = d.x;
      displacement[3 * i + 1] = d.y;
      displacement[3 * i + 2] = d.z;
    }
    std::vector<double>& moved = search_.moved;
    rule_.transformation.multiply_vector_into(displacement, moved);
    for (std::size_t j = 0; old_count + j < rule_.points.size(); ++j) {
      Vector3 p = rule_.points[old_count + j];
      for (int r = 0; r < 3; ++r) p[r] += moved[3 * j + r];
      positions[old_count + j] = p;
    }
  }

  // Every free set stays convex under the mapping.
  bool zone_convex() const {
    for (const FreeSet& set : rule_.free_sets) {
      for (const auto& [t, z] : set.neighbour_checks) {
        const Vector3& x = rule_.transformed_zone[z - 1];
        if (plane_value(rule_.plane(set, t - 1), x) > 0.0) return false;
      }
    }
    return true;
  }

  // Whether unmapped local point p, inside the zone's box, lies in the zone.
  bool boxed_point_in_zone(std::size_t p) const {
    if (search_.usage[p] != 0) return false;
    const Vector3& x = front_.points[p];
    return std::ranges::any_of(rule_.free_sets, [this, &x](const FreeSet& set) { return rule_.inside_set(set, x); });
  }

  // No unmapped local point lies in the free zone. The point found in the
  // zone of an earlier mapping is asked first: neighbouring mappings of a
  // rule place nearly the same zone, and the answer does not depend on the
  // order the points are asked in. The box, which refuses nearly every
  // point, is asked before the usage, from copies the loop keeps at hand.
  bool zone_empty() const {
    const Vector3 low = rule_.zone_box_min;
    const Vector3 high = rule_.zone_box_max;
    const std::size_t count = front_.points.size();
    const std::size_t hint = search_.zone_point_hint;
    if (hint < count && inside_box(front_.points[hint], low, high) && boxed_point_in_zone(hint)) return false;
    for (std::size_t p = 0; p < count; ++p) {
      if (inside_box(front_.points[p], low, high) && boxed_point_in_zone(p)) {
        search_.zone_point_hint = p;
        return false;
      }
    }
    return true;
  }

  // The old point mapped onto a local point, 0 for none (the highest when
  // a degenerate face mapped two onto one), read from the owner table that
  // zone_clear fills for the mapping.
  std::uint32_t old_point_at(std::uint32_t local) const { return search_.point_owner[local - 1]; }

  // How front face f meets the zone.
  enum class FaceVerdict : std::uint8_t {
    Clear,   // taken by the mapping, or clear of the zone
    Image,   // reaches into it as the image of a new face turned round
    Blocks,  // reaches into it otherwise
  };

  // The verdict on front face f; with `record`, the new faces it is the
  // image of take its number.
  // Most faces asked are taken or boxed off: that much is read where the
  // verdict is asked, the contact test is not.
  FaceVerdict face_verdict(std::size_t f, bool record) {
    if (search_.face_taken[f]) return FaceVerdict::Clear;
    const auto& face = front_.faces[f];
    const Vector3& a = front_.points[face[0] - 1];
    const Vector3& b = front_.points[face[1] - 1];
    const Vector3& c = front_.points[face[2] - 1];
    if (!triangle_box_meets(a, b, c, rule_.zone_box_min, rule_.zone_box_max)) return FaceVerdict::Clear;
    return boxed_face_verdict(f, record);
  }

  // The verdict on front face f, whose box meets the zone's.
  [[gnu::noinline]] FaceVerdict boxed_face_verdict(std::size_t f, bool record) {
    const auto& face = front_.faces[f];
    const std::array<Vector3, 3> corners{front_.points[face[0] - 1], front_.points[face[1] - 1],
                                         front_.points[face[2] - 1]};
    const std::array<std::uint32_t, 3> old_points{old_point_at(face[0]), old_point_at(face[1]), old_point_at(face[2])};
    const ZoneContact contact = rule_.triangle_contact(corners, old_points);
    if (contact == ZoneContact::Clear) return FaceVerdict::Clear;
    if (contact == ZoneContact::Undecided || !matches_new_face(f, face, record)) return FaceVerdict::Blocks;
    return FaceVerdict::Image;
  }

  // Asks face f before the ordered scan: true when it blocks; a face found
  // clear is stamped, and the scan does not ask it again (it records
  // nothing and does not block).
  bool blocks_before_scan(std::size_t f) {
    if (search_.face_clear_stamps[f] == search_.clear_stamp) return false;
    const FaceVerdict verdict = face_verdict(f, false);
    if (verdict == FaceVerdict::Clear) search_.face_clear_stamps[f] = search_.clear_stamp;
    return verdict == FaceVerdict::Blocks;
  }

  // The zone is convex, no unmapped local point lies in it, and every front
  // face touching it is either clear of it or the image of a new face
  // turned round, which the application then removes; and `better`, the
  // mapping's error test, holds. The faces that blocked the latest
  // mappings are asked first: they refuse about three in four of the
  // mappings that get this far, mostly after reading a few of the zone's
  // planes, which are placed as they are read. Each test is free of side
  // effects on the answer, so their order does not change it.
  template <typename ErrorTest>
  bool zone_clear(const ErrorTest& better) {
    std::vector<std::uint32_t>& owner = search_.point_owner;
    for (std::uint32_t i = 1; i <= rule_.old_point_count; ++i) owner[search_.point_map[i - 1] - 1] = i;
    const bool clear = !hinted_face_blocks() && better() && !face_at_mapped_point_blocks() && zone_empty() &&
                       zone_convex() && no_face_blocks();
    for (std::uint32_t i = 1; i <= rule_.old_point_count; ++i) owner[search_.point_map[i - 1] - 1] = 0;
    return clear;
  }

  // Whether one of the faces that blocked the latest mappings blocks this
  // one, asked latest first; neighbouring mappings place nearly the same
  // zone.
  bool hinted_face_blocks() {
    if (++search_.clear_stamp == 0) {
      std::ranges::fill(search_.face_clear_stamps, 0);
      search_.clear_stamp = 1;
    }
    auto& hints = search_.blocking_face_hints;
    for (auto hint = hints.begin(); hint != hints.end(); ++hint) {
      if (*hint < front_.faces.size() && blocks_before_scan(*hint)) {
        std::rotate(hints.begin(), hint, hint + 1);
        return true;
      }
    }
    return false;
  }

  void remember_blocking_face(std::size_t f) {
    auto& hints = search_.blocking_face_hints;
    std::shift_right(hints.begin(), hints.end(), 1);
    hints.front() = f;
  }

  // Whether a near face at a mapped point blocks the mapping: three in four
  // of the faces found blocking after the hints missed are such faces, so
  // they are asked before the zone's points (a face found clear is not
  // asked again by the scan).
  bool face_at_mapped_point_blocks() {
    for (std::uint32_t i = 1; i <= rule_.old_point_count; ++i) {
      const std::uint32_t p = search_.point_map[i - 1];
      for (std::uint32_t k = search_.face_start[p]; k < search_.face_start[p + 1]; ++k) {
        const std::size_t f = search_.face_at[k] - 1;
        if (blocks_before_scan(f)) {
          remember_blocking_face(f);
          return true;
        }
      }
    }
    return false;
  }

  // Whether no face left blocks the mapping: every face not found clear,
  // in order, so that the faces met as images of new faces are recorded as
  // the plain scan records them.
  bool no_face_blocks() {
    // Only this scan records images of new faces: their entries start clear
    // here.
    for (std::size_t f = rule_.old_face_count; f < rule_.faces.size(); ++f) search_.face_map[f] = 0;
    for (std::size_t f = 0; f < front_.faces.size(); ++f) {
      if (search_.face_clear_stamps[f] == search_.clear_stamp) continue;
      if (face_verdict(f, true) == FaceVerdict::Blocks) {
        remember_blocking_face(f);
        return false;
      }
    }
    return true;
  }

  bool matches_new_face(std::size_t f, const std::array<std::uint32_t, 3>& face, bool record) {
    bool matched = false;
    for (std::size_t n = rule_.old_face_count; n < rule_.faces.size(); ++n) {
      const RuleFace& rule_face = rule_.faces[n];
      if (std::ranges::any_of(rule_face, [this](std::uint32_t c) { return c > rule_.old_point_count; })) continue;
      const std::uint32_t a = search_.point_map[rule_face[0] - 1];
      const std::uint32_t b = search_.point_map[rule_face[1] - 1];
      const std::uint32_t c = search_.point_map[rule_face[2] - 1];
      // The front face (x, y, z) and the new face (x, z, y) in any rotation.
      for (int r = 0; r < 3; ++r) {
        if (face[r] == a && face[(r + 2) % 3] == b && face[(r + 1) % 3] == c) {
          if (record) search_.face_map[n] = static_cast<std::uint32_t>(f + 1);
          matched = true;
        }
      }
    }
    return matched;
  }

  bool new_points_in_zone() const {
    for (std::size_t j = rule_.old_point_count; j < rule_.points.size(); ++j) {
      const Vector3& x = search_.positions[j];
      if (std::ranges::none_of(rule_.free_sets, [this, &x](const FreeSet& set) { return rule_.inside_set(set, x); })) {
        return false;
      }
    }
    return true;
  }

  // A rule marked `l` must not lengthen the front.
  bool length_allowed() const {
    if (!rule_.has_flag('l')) return true;
    double removed = 0.0;
    for (const std::uint32_t d : rule_.deleted_faces) removed += perimeter(search_.positions, rule_.faces[d - 1]);
    double added = 0.0;
    for (std::size_t n = rule_.old_face_count; n < rule_.faces.size(); ++n)
      added += perimeter(search_.positions, rule_.faces[n]);
    return !(removed < added);
  }

  std::uint32_t local_number(std::uint32_t rule_point) const {
    if (rule_point <= rule_.old_point_count) return search_.point_map[rule_point - 1];
    return static_cast<std::uint32_t>(front_.points.size()) + (rule_point - rule_.old_point_count);
  }

  RuleApplication build_application() const {
    RuleApplication application;
    application.rule = search_.rule_index;
    application.new_points.assign(search_.positions.begin() + rule_.old_point_count, search_.positions.end());
    for (const std::uint32_t d : rule_.deleted_faces) application.deleted_faces.push_back(search_.face_map[d - 1]);
    for (std::size_t n = rule_.old_face_count; n < rule_.faces.size(); ++n) {
      const RuleFace& face = rule_.faces[n];
      if (search_.face_map[n] != 0) {
        application.deleted_faces.push_back(search_.face_map[n]);
      } else {
        application.new_faces.push_back({local_number(face[0]), local_number(face[1]), local_number(face[2])});
      }
    }
    for (const RuleTetrahedron& element : rule_.elements) {
      application.elements.push_back(
          {local_number(element[0]), local_number(element[1]), local_number(element[2]), local_number(element[3])});
    }
    return application;
  }

  const LocalFront& front_;
  VolumeRule& rule_;
  RuleSearch& search_;
  std::int32_t level_;
};

}  // namespace

void evaluate_mapping(const LocalFront& front, VolumeRule& rule, RuleSearch& search, std::int32_t level) {
  MappingEvaluation(front, rule, search, level).run();
}

}  // namespace vossic::tools::tetrahedralize::rules
