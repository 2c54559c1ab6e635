#pragma once

#include <map>
#include <vector>

#include "core/index/index.hpp"

namespace vossic::engine {

struct Engine;

// Gives the elements of each object (ascending) the materials of its entry,
// one per tetrahedron in the object's order: the element's material, its mass
// (density × rest volume, moved node by node as a quarter of the old mass out
// and a quarter of the new mass in), the toughness of its nodes, BREAKABLE on
// every element around them that now has a breakable corner, and the
// changed mark of its island. The lists were checked when queued; an index
// past the material list is an internal fault.
void apply_pending_materials(engine::Engine& engine,
                             const std::map<ObjectIndex, std::vector<MaterialIndex>>& pending);

}  // namespace vossic::engine
