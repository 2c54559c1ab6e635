#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/math/vector3.hpp"
#include "core/tools/tetrahedralize/rules/rule_reader.hpp"
#include "core/tools/tetrahedralize/rules/rule_text.hpp"

namespace vossic::tools::tetrahedralize::rules {

// The pieces of the rule grammar. Each reads after its opening byte from the
// shared reader; `rule` is the name of the rule being read, for errors.

// Three numbers, each followed by one unchecked separator byte.
ParseResult<Vector3> point(RuleReader& reader);
// Three point numbers, each followed by one separator; a `,` after the third
// means a fourth corner, which is refused.
ParseResult<RuleFace> triangle(RuleReader& reader, const std::string& rule);

// One term of a brace row: coefficient (single precision), letter, index.
struct Term {
  double coefficient = 0.0;
  char letter = 0;
  std::uint64_t index = 0;
};
// The terms up to the closing `}`; commas between them are optional.
ParseResult<std::vector<Term>> brace_row(RuleReader& reader);

// Three brace rows (a byte read before the second and the third): the
// transformation of new point `new_point` (from 0), appended to `entries`.
ParseResult<void> matrix_block(RuleReader& reader, std::uint64_t new_point, std::vector<MatrixEntry>& entries);

// A free-zone point as weights over the `points` read so far, and its position.
struct Combination {
  Vector3 position;
  std::vector<double> coefficients;
};
ParseResult<Combination> combination(RuleReader& reader, const std::vector<Vector3>& points);

}  // namespace vossic::tools::tetrahedralize::rules
