/*
 * Renders a parse failure as text: the name of its kind, followed by just the fields that kind
 * sets.
 */
#include "core/tools/tetrahedralize/rules/rule_parse_error.hpp"

namespace vossic::tools::tetrahedralize::rules {
namespace {

// A text in double quotes, with quotes and backslashes escaped so that the
// form reads back unambiguously.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    // Backslashes are escaped as well, or a text ending in one would seem to escape the closing
    // quote.
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

std::string debug_string(const RuleParseError& error) {
  switch (error.kind) {
    case RuleParseErrorKind::UnexpectedEnd:
      return "UnexpectedEnd";
    case RuleParseErrorKind::InvalidNumber:
      return "InvalidNumber { offset: " + std::to_string(error.offset) + " }";
    case RuleParseErrorKind::UnknownKeyword:
      return "UnknownKeyword { rule: " + quoted(error.rule) + ", keyword: " + quoted(error.keyword) + " }";
    case RuleParseErrorKind::Malformed:
      return "Malformed { rule: " + quoted(error.rule) + ", reason: " + quoted(error.reason) + " }";
    case RuleParseErrorKind::OpenFaces:
      return "OpenFaces { rule: " + quoted(error.rule) + " }";
  }
  // Reached only by a value outside the enumeration. Without a default case, compilers can warn
  // when a new kind is not handled.
  return "Unknown";
}

}  // namespace vossic::tools::tetrahedralize::rules
