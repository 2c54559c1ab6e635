/*
 * Glues tetrahedron pairs as of the current step, and hands the caller the tetrahedra changed by
 * fracture, emptying that list.
 */
#include <utility>

#include "core/engine/engine.hpp"
#include "core/response/glue.hpp"

namespace vossic::engine {

std::size_t Engine::glue_tetrahedrons(std::span<const TetrahedronPair> pairs, double first_strength,
                                      double second_strength) {
  return response::glue::glue_tetrahedrons(contacts, pairs, elements, nodes, substep_count, first_strength, second_strength);
}

std::vector<TetrahedronIndex> Engine::take_fracture_changes() {
  std::vector<TetrahedronIndex> changed = std::move(fracture.changed_tetrahedra);
  // A moved-from vector has unspecified contents, so clearing it makes sure the next list starts
  // empty.
  fracture.changed_tetrahedra.clear();
  for (TetrahedronIndex t : changed) elements[t.as_size()].flags &= ~element::FRACTURE_CHANGED;
  return changed;
}

}  // namespace vossic::engine
