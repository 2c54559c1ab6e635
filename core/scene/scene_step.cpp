/*
 * Advances the simulation through the driver and then turns the engine's fracture changes into
 * face events. A refused step returns before write_face_events, so the earlier events stay
 * readable; a step that is accepted but simulates nothing still clears them.
 */
#include <utility>

#include "core/error/internal_fault.hpp"
#include "core/scene/output/exposed_faces.hpp"
#include "core/scene/scene.hpp"

namespace vossic::scene {

Result<StepReport> Scene::step(double time, std::uint32_t substeps, const parallel::CancelFlag* cancel) {
  const Result<StepReport> report = driver.step(engine, time, substeps, cancel);
  if (!report) return report;
  write_face_events();
  return report;
}

void Scene::write_face_events() {
  for (output::ObjectOutput& output : outputs) output.face_events.clear();

  for (TetrahedronIndex t : engine.take_fracture_changes()) {
    error::ensure(t.as_size() < tetrahedron_table.size(), "a changed tetrahedron is in the tetrahedron table");
    const TetrahedronPlace place = tetrahedron_table[t.as_size()];
    error::ensure(place.object.as_size() < outputs.size(), "every object has an output record");
    output::ObjectOutput& output = outputs[place.object.as_size()];
    const std::uint8_t mask = output::exposed_faces(engine, t);
    // The record gathers bits over all steps while the event holds only the present mask: 1
    // followed by 4 leaves 5 here and 4 in the event.
    output.face_masks[place.local] |= mask;
    output.face_events.push_back({place.local, mask});
  }
}

}  // namespace vossic::scene
