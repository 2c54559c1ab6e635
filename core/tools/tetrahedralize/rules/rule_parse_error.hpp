#pragma once

#include <cstddef>
#include <string>

namespace vossic::tools::tetrahedralize::rules {

enum class RuleParseErrorKind {
  // The text ends where more is required.
  UnexpectedEnd,
  // A number does not read; `offset` is its byte offset in the text.
  InvalidNumber,
  // A word inside a rule is no section keyword.
  UnknownKeyword,
  // A rule breaks a structural requirement; `reason` says which.
  Malformed,
  // The deleted old faces and the new faces of a rule do not close up.
  OpenFaces,
};

// The failure of reading a rule text. Only the fields of the kind are set.
struct RuleParseError {
  RuleParseErrorKind kind = RuleParseErrorKind::UnexpectedEnd;
  std::size_t offset = 0;
  std::string rule;
  std::string keyword;
  std::string reason;

  static RuleParseError unexpected_end() { return {}; }
  static RuleParseError invalid_number(std::size_t offset) {
    return {RuleParseErrorKind::InvalidNumber, offset, {}, {}, {}};
  }
  static RuleParseError unknown_keyword(std::string rule, std::string keyword) {
    return {RuleParseErrorKind::UnknownKeyword, 0, std::move(rule), std::move(keyword), {}};
  }
  static RuleParseError malformed(std::string rule, std::string reason) {
    return {RuleParseErrorKind::Malformed, 0, std::move(rule), {}, std::move(reason)};
  }
  static RuleParseError open_faces(std::string rule) {
    return {RuleParseErrorKind::OpenFaces, 0, std::move(rule), {}, {}};
  }

  bool operator==(const RuleParseError&) const = default;
};

// The debug form: the variant name with its fields, texts quoted, e.g.
// `Malformed { rule: "x", reason: "the rule has no free zone" }`.
std::string debug_string(const RuleParseError& error);

}  // namespace vossic::tools::tetrahedralize::rules
