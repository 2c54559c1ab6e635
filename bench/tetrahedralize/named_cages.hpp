// Cages by name for the programs that mesh a list of them: a real surface's
// name (Lever, Fandisk, ...), IcoSphere/T (T = 20·n² triangles) or
// Blade/612, with "@x1e-9" shifting the cage by 1e-9 along x after the edge
// length is taken.
#pragma once

#include <expected>
#include <string>

#include "tetrahedralize/cages.hpp"

namespace vossic_bench {

struct NamedCage {
  Cage cage;
  double edge_length;  // the median edge length before any shift
};

std::expected<NamedCage, std::string> named_cage(const std::string& argument);

}  // namespace vossic_bench
