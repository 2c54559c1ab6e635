/*
 * Reads the small pieces that rule sections are made of: points, triangles, and brace rows of
 * weighted point terms. The functions advance the shared reader and return the first error at
 * once. brace_row is the common base: matrix_block spreads its terms over sparse matrix entries
 * through append_term, while combination folds them into one weight per point and a position.
 */
#include "core/tools/tetrahedralize/rules/rule_entries.hpp"

#include "core/tools/tetrahedralize/rules/rule_parse_error.hpp"

namespace vossic::tools::tetrahedralize::rules {
namespace {

// Folds ASCII letters alone, whatever the locale.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Matrix entries of one term in row `row` (1-based). Columns are 3i − 2,
// 3i − 1 and 3i of the term's point i, in 64 bits so that nothing wraps.
void append_term(const Term& term, std::uint64_t row, std::vector<MatrixEntry>& entries) {
  const std::uint64_t i = term.index;
  switch (lower(term.letter)) {
    case 'x':
      entries.push_back({row, 3 * i - 2, term.coefficient});
      break;
    case 'y':
      entries.push_back({row, 3 * i - 1, term.coefficient});
      break;
    case 'z':
      entries.push_back({row, 3 * i, term.coefficient});
      break;
    // Stands for x, y and z at once: `0.5 p2` in row 4 gives 0.5 at (4,4), (5,5) and (6,6). It
    // belongs in the first row of a block; from a later row it would run on into the rows of the
    // next new point.
    case 'p':
      entries.push_back({row, 3 * i - 2, term.coefficient});
      entries.push_back({row + 1, 3 * i - 1, term.coefficient});
      entries.push_back({row + 2, 3 * i, term.coefficient});
      break;
    // Other letters add no entry and raise no error.
    default:
      break;
  }
}

}  // namespace

ParseResult<Vector3> point(RuleReader& reader) {
  Vector3 p;
  for (int axis = 0; axis < 3; ++axis) {
    const auto value = reader.real();
    if (!value) return std::unexpected(value.error());
    p[axis] = *value;
    if (const auto separator = reader.character(); !separator) return std::unexpected(separator.error());
  }
  return p;
}

ParseResult<RuleFace> triangle(RuleReader& reader, const std::string& rule) {
  RuleFace face{};
  char last = 0;
  for (int k = 0; k < 3; ++k) {
    const auto number = reader.integer();
    if (!number) return std::unexpected(number.error());
    face[k] = *number;
    const auto separator = reader.character();
    if (!separator) return std::unexpected(separator.error());
    last = *separator;
  }
  // `last` holds the third separator: `)` for `1,2,3)`, but `,` for `1,2,3,4)`, which betrays the
  // fourth corner without reading it.
  if (last == ',') return std::unexpected(RuleParseError::malformed(rule, "quadrilateral faces are not supported"));
  return face;
}

ParseResult<std::vector<Term>> brace_row(RuleReader& reader) {
  std::vector<Term> terms;
  for (;;) {
    reader.skip_blanks();
    if (reader.peek() == '}') {
      ++reader.position;
      return terms;
    }
    Term term;
    // The coefficient must be written out: `1 p1` reads, `p1` alone fails as a number.
    const auto coefficient = reader.coefficient();
    if (!coefficient) return std::unexpected(coefficient.error());
    term.coefficient = *coefficient;
    const auto letter = reader.character();
    if (!letter) return std::unexpected(letter.error());
    term.letter = *letter;
    const auto index = reader.term_index();
    if (!index) return std::unexpected(index.error());
    term.index = *index;
    terms.push_back(term);
    reader.skip_blanks();
    if (reader.peek() == ',') ++reader.position;
  }
}

ParseResult<void> matrix_block(RuleReader& reader, std::uint64_t new_point, std::vector<MatrixEntry>& entries) {
  for (std::uint64_t r = 0; r < 3; ++r) {
    if (r > 0) {
      // The row's opening brace, not checked.
      if (const auto brace = reader.character(); !brace) return std::unexpected(brace.error());
    }
    const auto terms = brace_row(reader);
    if (!terms) return std::unexpected(terms.error());
    // Rows count from 1 across all new points: new_point = 1 gives rows 4, 5 and 6.
    for (const Term& term : *terms) append_term(term, 3 * new_point + r + 1, entries);
  }
  return {};
}

ParseResult<Combination> combination(RuleReader& reader, const std::vector<Vector3>& points) {
  const auto terms = brace_row(reader);
  if (!terms) return std::unexpected(terms.error());
  Combination result;
  result.coefficients.assign(points.size(), 0.0);
  for (const Term& term : *terms) {
    const char letter = lower(term.letter);
    // One weight moves a whole point, so x speaks for all three axes and y and z terms are passed
    // over: `1 x2, 1 y2, 1 z2` gives point 2 the weight 1. If a point is named twice, the later
    // term replaces the earlier. term_index refuses 0, which keeps `index - 1` from wrapping.
    if ((letter == 'p' || letter == 'x') && term.index <= points.size()) {
      result.coefficients[term.index - 1] = term.coefficient;
    }
  }
  for (std::size_t i = 0; i < points.size(); ++i) result.position += points[i] * result.coefficients[i];
  return result;
}

}  // namespace vossic::tools::tetrahedralize::rules
