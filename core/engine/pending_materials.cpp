/*
 * Switches whole objects to new materials and brings the values derived from them up to date.
 * Lists are matched to tetrahedra by position, and each tetrahedron is finished before the next
 * begins. Within one change the material is stored first, because the toughness update is handed
 * the elements, and the breakable flags are then set from the new toughness.
 */
#include "core/engine/pending_materials.hpp"

#include "core/engine/engine.hpp"
#include "core/error/internal_fault.hpp"

namespace vossic::engine {

namespace {

// An element is breakable as soon as one corner has a finite toughness.
bool has_breakable_corner(const engine::Engine& engine, const element::Element& element) {
  for (NodeIndex corner : element.nodes) {
    if (engine.nodes.toughness[corner.as_size()] != material::UNBREAKABLE_TOUGHNESS) return true;
  }
  return false;
}

void change_material(engine::Engine& engine, TetrahedronIndex tetrahedron, MaterialIndex material) {
  error::ensure(material.as_size() < engine.materials.size(), "queued materials name existing materials");
  element::Element& element = engine.elements[tetrahedron.as_size()];
  element.material = material;

  // With an old mass of 8 and a new one of 12, each corner gives up 2 and takes 3, so the four
  // together gain 4.
  const double old_mass = element.mass;
  const double new_mass = engine.materials[material.as_size()].density * element.rest_volume;
  if (new_mass != old_mass) {
    // Out first, then in, each as its own addition: node masses stay the sum
    // of the same quarters whatever order elements change in.
    for (NodeIndex corner : element.nodes) {
      double& mass = engine.nodes.masses[corner.as_size()];
      mass += -0.25 * old_mass;
      mass += 0.25 * new_mass;
    }
    element.mass = new_mass;
  }

  // Every corner is refreshed before any flag is decided, since an element around one corner may
  // share others.
  for (NodeIndex corner : element.nodes) {
    engine.nodes.update_toughness(corner, engine.elements, engine.materials);
  }
  for (NodeIndex corner : element.nodes) {
    for (TetrahedronIndex around : engine.nodes.incident_tetrahedra[corner.as_size()]) {
      element::Element& other = engine.elements[around.as_size()];
      if (has_breakable_corner(engine, other)) other.flags |= element::BREAKABLE;
    }
  }

  if (const auto island = engine.islands.tetrahedron_island(tetrahedron)) {
    engine.islands.islands[*island].changed = true;
  }
}

}  // namespace

void apply_pending_materials(engine::Engine& engine,
                             const std::map<ObjectIndex, std::vector<MaterialIndex>>& pending) {
  for (const auto& [object, materials] : pending) {
    const std::vector<TetrahedronIndex>& tetrahedra = engine.objects[object.as_size()].tetrahedra;
    // Keeps materials[i] in range below, and fails before this object's first change, though
    // objects earlier in the map are already changed.
    error::ensure(materials.size() == tetrahedra.size(), "queued materials name every tetrahedron of their object");
    for (std::size_t i = 0; i < tetrahedra.size(); ++i) change_material(engine, tetrahedra[i], materials[i]);
  }
}

}  // namespace vossic::engine
