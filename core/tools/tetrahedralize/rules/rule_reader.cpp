#include "core/tools/tetrahedralize/rules/rule_reader.hpp"

#include <charconv>
#include <system_error>

namespace vossic::tools::tetrahedralize::rules {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Byte range of a number token in the text.
struct Token {
  std::size_t begin = 0;
  std::size_t end = 0;
};

// An optional sign and digits; with `fraction`, also `.` and digits and an
// exponent that is taken only when at least one digit follows its `e`.
Token scan_number(RuleReader& reader, bool fraction) {
  reader.skip_blanks();
  const std::string_view text = reader.text;
  Token token{reader.position, reader.position};
  std::size_t p = reader.position;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) ++p;
  while (p < text.size() && is_digit(text[p])) ++p;
  if (fraction) {
    if (p < text.size() && text[p] == '.') {
      ++p;
      while (p < text.size() && is_digit(text[p])) ++p;
    }
    if (p < text.size() && (text[p] == 'e' || text[p] == 'E')) {
      std::size_t q = p + 1;
      if (q < text.size() && (text[q] == '+' || text[q] == '-')) ++q;
      if (q < text.size() && is_digit(text[q])) {
        while (q < text.size() && is_digit(text[q])) ++q;
        p = q;
      }
    }
  }
  token.end = p;
  reader.position = p;
  return token;
}

// The token without a leading `+`, which the standard conversions refuse.
std::string_view unsigned_body(std::string_view text, Token token) {
  std::string_view body = text.substr(token.begin, token.end - token.begin);
  if (!body.empty() && body.front() == '+') body.remove_prefix(1);
  return body;
}

// A decimal of the fraction shape converted exactly by the standard
// correctly rounded conversion of type T; a sign alone, "." and values out
// of the type's range do not read.
template <typename T>
ParseResult<double> convert_fraction(const RuleReader& reader, Token token) {
  const std::string_view body = unsigned_body(reader.text, token);
  T value{};
  const auto [end, status] = std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
  if (body.empty() || status != std::errc() || end != body.data() + body.size()) {
    return std::unexpected(RuleParseError::invalid_number(token.begin));
  }
  return static_cast<double>(value);
}

template <typename T>
ParseResult<T> convert_integer(const RuleReader& reader, Token token) {
  const std::string_view body = unsigned_body(reader.text, token);
  T value{};
  const auto [end, status] = std::from_chars(body.data(), body.data() + body.size(), value);
  if (body.empty() || status != std::errc() || end != body.data() + body.size()) {
    return std::unexpected(RuleParseError::invalid_number(token.begin));
  }
  return value;
}

}  // namespace

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

std::optional<char> RuleReader::peek() const {
  if (at_end()) return std::nullopt;
  return text[position];
}

void RuleReader::skip_blanks() {
  while (!at_end() && is_blank(text[position])) ++position;
}

ParseResult<char> RuleReader::character() {
  skip_blanks();
  if (at_end()) return std::unexpected(RuleParseError::unexpected_end());
  return text[position++];
}

ParseResult<void> RuleReader::skip_to_semicolon() {
  for (;;) {
    const auto c = character();
    if (!c) return std::unexpected(c.error());
    if (*c == ';') return {};
  }
}

std::optional<std::string_view> RuleReader::word() {
  skip_blanks();
  if (at_end()) return std::nullopt;
  const std::size_t begin = position;
  while (!at_end() && !is_blank(text[position])) ++position;
  return text.substr(begin, position - begin);
}

ParseResult<double> RuleReader::real() { return convert_fraction<double>(*this, scan_number(*this, true)); }

ParseResult<double> RuleReader::coefficient() { return convert_fraction<float>(*this, scan_number(*this, true)); }

ParseResult<std::uint32_t> RuleReader::integer() {
  const Token token = scan_number(*this, false);
  // from_chars on an unsigned type refuses a leading '-' by itself.
  return convert_integer<std::uint32_t>(*this, token);
}

ParseResult<std::int32_t> RuleReader::signed_integer() {
  return convert_integer<std::int32_t>(*this, scan_number(*this, false));
}

ParseResult<std::uint64_t> RuleReader::term_index() {
  const Token token = scan_number(*this, false);
  auto value = convert_integer<std::uint64_t>(*this, token);
  if (value && *value == 0) return std::unexpected(RuleParseError::invalid_number(token.end));
  return value;
}

}  // namespace vossic::tools::tetrahedralize::rules
