/*
 * Walks a whole rule text and collects its compiled rules in text order. Between rules it looks
 * for `tolfak` and `rule`; a rule's body goes to read_rule_body on the same reader, so the walk
 * resumes after `endrule`.
 */
#include "core/tools/tetrahedralize/rules/rule_parser.hpp"

#include <string>
#include <utility>

#include "core/tools/tetrahedralize/rules/rule_body.hpp"
#include "core/tools/tetrahedralize/rules/rule_reader.hpp"

namespace vossic::tools::tetrahedralize::rules {
namespace {

// The name between the next two double quotes, decoded leniently.
ParseResult<std::string> rule_name(RuleReader& reader) {
  // Whatever stands between `rule` and the first quote is passed over.
  const std::size_t open = reader.text.find('"', reader.position);
  if (open == std::string_view::npos) return std::unexpected(RuleParseError::unexpected_end());
  const std::size_t close = reader.text.find('"', open + 1);
  if (close == std::string_view::npos) return std::unexpected(RuleParseError::unexpected_end());
  reader.position = close + 1;
  return utf8_lossy(reader.text.substr(open + 1, close - open - 1));
}

}  // namespace

std::expected<RuleSet, RuleParseError> parse_rules(std::string_view text) {
  RuleSet set;
  RuleReader reader{text, 0};
  for (;;) {
    const auto word = reader.word();
    // Running out of words is the normal end, so a text without rules gives an empty set.
    if (!word) return set;
    if (*word == "tolfak") {
      const auto value = reader.real();
      if (!value) return std::unexpected(value.error());
      // A later `tolfak` replaces an earlier one for the whole set.
      set.tolfak = *value;
    } else if (*word == "rule") {
      auto name = rule_name(reader);
      if (!name) return std::unexpected(name.error());
      auto rule = read_rule_body(reader, std::move(*name));
      if (!rule) return std::unexpected(rule.error());
      set.rules.push_back(std::move(*rule));
    }
    // Every other word outside a rule is skipped.
  }
}

}  // namespace vossic::tools::tetrahedralize::rules
