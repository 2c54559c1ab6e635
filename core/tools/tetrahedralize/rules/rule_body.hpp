#pragma once

#include <string>

#include "core/tools/tetrahedralize/rules/rule_reader.hpp"
#include "core/tools/tetrahedralize/rules/volume_rule.hpp"

namespace vossic::tools::tetrahedralize::rules {

// Reads the sections of one rule after its name up to and including
// `endrule`, checks and compiles it.
ParseResult<VolumeRule> read_rule_body(RuleReader& reader, std::string name);

}  // namespace vossic::tools::tetrahedralize::rules
