#include "core/error/internal_fault.hpp"
#include "core/tools/tetrahedralize/rules/rule_parser.hpp"

namespace vossic::tools::tetrahedralize::rules {

const RuleSet& tetrahedron_rules() {
  // A function-local static: the first caller parses while concurrent first
  // callers wait, and all then share the one finished set.
  static const RuleSet rules = [] {
    auto parsed = parse_rules(tetrahedron_rule_text());
    if (!parsed) error::fault("the embedded tetrahedron rules parse: " + debug_string(parsed.error()));
    return std::move(*parsed);
  }();
  return rules;
}

}  // namespace vossic::tools::tetrahedralize::rules
