#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>
#include <vector>

#include "core/tools/tetrahedralize/rules/rule_application.hpp"
#include "core/tools/tetrahedralize/rules/rule_parse_error.hpp"
#include "core/tools/tetrahedralize/rules/rule_text.hpp"
#include "core/tools/tetrahedralize/rules/volume_rule.hpp"

namespace vossic::tools::tetrahedralize::rules {

// The compiled rules of one rule text.
struct RuleSet {
  // In text order.
  std::vector<VolumeRule> rules;
  // Factor on the squared tolerance limit of rule application.
  double tolfak = 1.0;
  // The working state of `apply`, kept for its buffers.
  RuleSearch search;

  // The best rule application for the local front at this tolerance level,
  // with the rule's first face laid on the base face starting at corner
  // rotation mod 3; none when no rule fits. Writes the rules' scratch fields,
  // so every caller works on its own copy of the set.
  std::optional<RuleApplication> apply(const LocalFront& front, std::int32_t level, std::uint32_t rotation);
};

// Reads a whole rule text; the first error stops the reading.
std::expected<RuleSet, RuleParseError> parse_rules(std::string_view text);

// The structural checks of one rule read: Malformed with the first failing
// reason, or nothing.
std::optional<RuleParseError> check_numbers(const RuleText& rule);

// The built-in rule text (27 rules).
std::string_view tetrahedron_rule_text();

// The shared set parsed from the built-in text at the first call; read-only
// and alive for the life of the library. A parse failure is an internal
// fault. Callers that apply rules take their own copy.
const RuleSet& tetrahedron_rules();

}  // namespace vossic::tools::tetrahedralize::rules
