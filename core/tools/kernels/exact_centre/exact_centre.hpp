#pragma once

#include <span>

namespace vossic::tools::exact_centre {

// A value t near the middle of [min, max] of `values` such that every value v
// satisfies (v − t) + t == v and v − (v − t) == t exactly: subtracting t from
// one axis of a point set loses nothing and shrinks the largest magnitude.
// 0.0 when no such translation lowers the largest exponent of the extremes
// (empty list, one value, values straddling zero). Pure; finite input gives a
// finite result.
double exact_centre(std::span<const double> values);

}  // namespace vossic::tools::exact_centre
