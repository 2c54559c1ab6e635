#pragma once

#include <optional>
#include <string>

#include "core/tools/autocage/front_mesh.hpp"

namespace vossic::tools::autocage {

// The first broken invariant of a front mesh between operations, described
// in words, or nothing when all hold:
// - every live edge has one or two live faces, runs start → end along its
//   first face's corner cycle and the other way along its second;
// - each vertex's face list is exactly the live faces that name it, and its
//   edge list exactly the live edges that end at it;
// - live_vertices holds the live vertices in creation order, with the right
//   live_index; live_edges and live_faces hold exactly the live records;
// - the grids hold exactly the live vertices and faces under their current
//   boxes; deleted records appear in no list.
// Cost is linear in the records times the grid cells they cover: for tests.
std::optional<std::string> check_invariants(const FrontMesh& mesh);

}  // namespace vossic::tools::autocage
