#pragma once

#include <cstdint>

#include "core/tools/tetrahedralize/rules/rule_application.hpp"

namespace vossic::tools::tetrahedralize::rules {

// Judges one complete mapping of `rule` (in search.point_map and
// search.face_map) whose rule edges all lie in the front, and, when it
// passes and beats search.best_error, makes it the search's best
// application.
void evaluate_mapping(const LocalFront& front, VolumeRule& rule, RuleSearch& search, std::int32_t level);

}  // namespace vossic::tools::tetrahedralize::rules
