/*
 * Checks the numbers in a rule text against the lists they index and returns the first mismatch as
 * a malformed-rule error, or nothing when all fit. Numbers count from 1, so the shared range test
 * refuses 0.
 */
#include <algorithm>
#include <cstdint>

#include "core/tools/tetrahedralize/rules/rule_parser.hpp"

namespace vossic::tools::tetrahedralize::rules {
namespace {

bool within(std::uint32_t n, std::size_t count) { return n >= 1 && n <= count; }

template <typename Lists>
bool all_within(const Lists& lists, std::size_t count) {
  // An empty list passes, so lists that must not be empty need a check of their own.
  return std::ranges::all_of(lists, [count](const auto& list) {
    return std::ranges::all_of(list, [count](std::uint32_t n) { return within(n, count); });
  });
}

}  // namespace

std::optional<RuleParseError> check_numbers(const RuleText& rule) {
  const auto fail = [&rule](const char* reason) { return RuleParseError::malformed(rule.name, reason); };
  const std::size_t points = rule.points.size();
  const std::size_t old_points = rule.old_point_count;
  // Capped so that the span below cannot run past the face list: a stated count of 5 with 3 faces
  // gives 3.
  const std::size_t old_faces = std::min<std::size_t>(rule.old_face_count, rule.faces.size());
  if (rule.old_face_count == 0) return fail("the rule has no old face");
  if (!all_within(rule.faces, points)) return fail("a face refers to a missing point");
  const std::span<const RuleFace> old_face_list(rule.faces.data(), old_faces);
  // Old faces lead the list and face a tighter bound: with 4 old points among 6, corner 5 passes
  // above but fails here.
  if (!all_within(old_face_list, old_points)) return fail("an old face refers to a new point");
  if (!all_within(rule.edges, old_points)) return fail("an edge refers to a missing old point");
  if (!all_within(rule.elements, points) || !all_within(rule.orientations, points)) {
    return fail("an element or orientation refers to a missing point");
  }
  const bool deleted_ok =
      std::ranges::all_of(rule.deleted_faces, [&rule](std::uint32_t f) { return within(f, rule.old_face_count); });
  if (!deleted_ok) return fail("a deleted face is not an old face");
  if (!all_within(rule.free_sets, rule.free_zone.size())) {
    return fail("a free set refers to a missing free-zone point");
  }
  if (rule.free_zone.empty()) return fail("the rule has no free zone");
  return std::nullopt;
}

}  // namespace vossic::tools::tetrahedralize::rules
