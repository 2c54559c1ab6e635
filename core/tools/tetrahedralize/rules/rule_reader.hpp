#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>

#include "core/tools/tetrahedralize/rules/rule_parse_error.hpp"

namespace vossic::tools::tetrahedralize::rules {

template <typename T>
using ParseResult = std::expected<T, RuleParseError>;

// A cursor over a rule text. Every read moves `position` forward; only a
// number whose `e` is not followed by exponent digits leaves the position
// just before that `e`.
struct RuleReader {
  std::string_view text;
  // Byte offset of the next unread byte.
  std::size_t position = 0;

  bool at_end() const { return position >= text.size(); }
  // The next byte, or none at the end of the text.
  std::optional<char> peek() const;
  // Moves past spaces, tabs, line feeds, form feeds and carriage returns.
  void skip_blanks();
  // Skips blanks and consumes one byte; the end of the text is UnexpectedEnd.
  ParseResult<char> character();
  // Reads characters until one of them is `;`.
  ParseResult<void> skip_to_semicolon();
  // The next maximal run of non-blank bytes; none at the end of the text.
  std::optional<std::string_view> word();

  // The next number as a correctly rounded double ("5.", ".5", "1e3" read).
  ParseResult<double> real();
  // A brace coefficient: read in single precision and widened.
  ParseResult<double> coefficient();
  // An unsigned 32-bit decimal (an optional `+`, digits).
  ParseResult<std::uint32_t> integer();
  // A signed 32-bit decimal, for the quality.
  ParseResult<std::int32_t> signed_integer();
  // A term index: unsigned 64-bit, and 0 is refused (offset just after it).
  ParseResult<std::uint64_t> term_index();
};

bool is_blank(char c);
// True when the bytes are valid UTF-8.
bool is_valid_utf8(std::string_view bytes);
// The bytes decoded as UTF-8, each invalid sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

}  // namespace vossic::tools::tetrahedralize::rules
