#pragma once

#include <cstdint>

#include "core/tools/tetrahedralize/kernel/mesh/mesh.hpp"

namespace vossic::tools::tetrahedralize::problem_removal {

// Clears the ground around a front that a pass could not close: deletes
// every element of the domain that touches a corner of one of its open
// elements, then compresses the mesh, so the next pass starts from a front
// with room to move.
void remove_problem_elements(Mesh& mesh, std::uint32_t domain);

}  // namespace vossic::tools::tetrahedralize::problem_removal
