// Cages by name for the programs that mesh a list of them: a real surface's
// name (Lever, Fandisk, ...), IcoSphere/T (T = 20·n² triangles), Blade/612
// or a generated hard cage (see hard_cages.hpp).
#pragma once

#include <expected>
#include <string>

#include "tetrahedralize/cages.hpp"

namespace vossic_bench {

std::expected<Cage, std::string> cage_named(const std::string& name);

}  // namespace vossic_bench
