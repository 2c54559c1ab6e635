#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/engine/engine.hpp"
#include "core/error/error.hpp"
#include "core/index/index.hpp"
#include "core/material/material.hpp"
#include "core/math/vector3.hpp"
#include "core/mesh/tetrahedral_mesh.hpp"
#include "core/parallel/cancel_flag.hpp"
#include "core/scene/driver.hpp"
#include "core/scene/glue_region.hpp"
#include "core/scene/materials.hpp"
#include "core/scene/output/face_event.hpp"
#include "core/scene/output/object_output.hpp"
#include "core/scene/output/tetrahedron_state.hpp"
#include "core/scene/step_report.hpp"

namespace vossic::scene {

// A target of `Scene::drive`: an object-local vertex and where it should go.
struct DrivenTarget {
  Vector3 target;            // user length units
  std::uint32_t vertex = 0;  // position in the object's node list
};

// Where a scene tetrahedron lives.
struct TetrahedronPlace {
  ObjectIndex object;        // its object
  std::uint32_t local = 0;   // its position in the object's tetrahedron list
};

// The counters the host reads as scene statistics.
struct SceneStatistics {
  std::uint64_t systems_solved = 0;     // systems solved since the scene was created
  std::uint64_t solver_iterations = 0;  // conjugate-gradient iterations of those solves
  std::uint64_t active_contacts = 0;    // contacts in the active contact map now
  std::uint64_t islands = 0;            // islands now
};

// The simulation state behind one scene handle: the engine, the scene's own
// settings and queues, and one output record per object ever added.
//
// Every operation checks all of its input in a fixed order before it changes
// anything; a failed operation leaves the scene as it was. Lengths are
// multiplied by the scale when they enter (object positions, driven targets,
// glue-plane offsets) and by its reciprocal when they leave (node positions
// and velocities, tetrahedron corners); forces, masses, material parameters,
// gravity and times are never converted. Objects are never compacted: a
// removed object keeps its index and every operation naming it answers
// UnknownObject. Vertex arguments are object-local node indices.
struct Scene {
  driver::Driver driver;                          // settings and queues
  engine::Engine engine;                          // the simulation state; changed only through its operations
  std::vector<output::ObjectOutput> outputs;      // one per object ever added, by ObjectIndex
  std::vector<TetrahedronPlace> tetrahedron_table;  // per scene TetrahedronIndex

  // Stores the scale when 0.001 ≤ scale ≤ 1000, else ScaleOutOfRange.
  // Converts nothing already stored.
  Result<void> set_scale(double scale);

  // NonFiniteValue unless all three components are finite; otherwise the
  // acceleration of every node from the next substep on (never scaled).
  Result<void> set_gravity(const Vector3& gravity);
  // InvalidWorkerCount for 0; otherwise the threads a step may use (any
  // larger count is accepted: parallel regions start no more threads than
  // they can run).
  Result<void> set_worker_count(std::size_t count);
  // NonFiniteValue for a non-finite strength; otherwise glues every new
  // object to every live object at the next steps (none: stops doing so).
  Result<void> set_glue_all(std::optional<driver::GlueStrengths> strengths);

  // Adds an object from a mesh in user units. Errors in order: LengthMismatch
  // (materials); EmptyMesh, IndexOutOfRange, NonFiniteValue (also a position
  // that overflows when scaled), DegenerateTetrahedron (judged on the scaled
  // positions); UnknownMaterial; NonManifoldFace. Gluing of the new object
  // happens at the next step that gets past its early ends.
  Result<ObjectIndex> add_object(const TetrahedralMesh& mesh, const materials::TetrahedronMaterials& materials,
                                 bool self_collision, bool start_disabled);
  // Takes the object out for good, with its driven records, queued forces,
  // pending materials and pending gluing. UnknownObject.
  Result<void> remove_object(ObjectIndex object);
  // UnknownObject; otherwise disables or enables (no change when already so).
  Result<void> set_object_disabled(ObjectIndex object, bool disabled);
  // UnknownObject; otherwise switches the object's collisions with itself.
  Result<void> set_self_collision(ObjectIndex object, bool on);
  // UnknownObject, IndexOutOfRange; forbids or allows one node to sleep
  // (forbidding wakes it when asleep).
  Result<void> set_never_sleep(ObjectIndex object, std::uint32_t vertex, bool on);

  // NonFiniteValue; otherwise appends the clamped material and returns its index.
  Result<MaterialIndex> add_material(const MaterialParameters& parameters);
  // UnknownMaterial, NonFiniteValue; replaces the material at once and queues
  // the current materials of every object using it (unless it has an entry
  // already) so that masses and toughness follow at the next step.
  Result<void> set_material(MaterialIndex material, const MaterialParameters& parameters);
  // UnknownObject, LengthMismatch, UnknownMaterial; the list replaces any
  // earlier pending one and is applied at the next step.
  Result<void> set_object_material(ObjectIndex object, const materials::TetrahedronMaterials& materials);

  // UnknownObject, IndexOutOfRange, NonFiniteValue; queues a force (force
  // units) that acts on every substep of the next step.
  Result<void> add_force(ObjectIndex object, std::uint32_t vertex, const Vector3& force);
  // UnknownObject, then per target IndexOutOfRange or NonFiniteValue. The
  // object's driven nodes not listed are released at the next step; a vertex
  // listed twice takes its last target.
  Result<void> drive(ObjectIndex object, std::span<const DrivenTarget> targets);
  // NonFiniteValue, TimeWentBackwards (time below a set clock). Moves a set
  // clock to `time` without simulating and drops the queued forces.
  Result<void> skip_to(double time);
  // UnknownObject (first member not known), NonFiniteValue (strengths, then
  // plane values). Stores the region with its plane offsets scaled; it glues
  // objects that are new at a later step.
  Result<void> add_glue_region(const glue_pairing::ConvexRegion& region, std::span<const ObjectIndex> members,
                               double first_strength, double second_strength);

  // Advances the scene to `time` (see driver::Driver::step), then replaces
  // every object's face events by one event per tetrahedron fracture changed
  // in this step. A refused step changes nothing.
  Result<StepReport> step(double time, std::uint32_t substeps, const parallel::CancelFlag* cancel);

  // Queries: each answers UnknownObject for an unknown or removed object
  // (disabled objects answer normally) and otherwise empties `out` and fills
  // it with one entry per node or tetrahedron of the object, in its order.
  Result<void> node_positions(ObjectIndex object, std::vector<Vector3>& out) const;   // user length units
  Result<void> node_velocities(ObjectIndex object, std::vector<Vector3>& out) const;  // user length per time
  Result<void> node_masses(ObjectIndex object, std::vector<double>& out) const;       // mass units
  // The four object-local node indices of each tetrahedron's current nodes.
  Result<void> tetrahedron_nodes(ObjectIndex object, std::vector<std::array<std::uint32_t, 4>>& out) const;
  Result<void> tetrahedron_states(ObjectIndex object, std::vector<output::TetrahedronState>& out) const;
  // The object's face events of the last step that was not refused.
  Result<std::span<const output::FaceEvent>> face_events(ObjectIndex object) const;
  // Tetrahedra in awake islands that need no rebuild.
  std::uint64_t awake_tetrahedron_count() const;
  // The engine's counters.
  SceneStatistics statistics() const;

 private:
  Result<void> check_known(ObjectIndex object) const;
  Result<NodeIndex> object_node(ObjectIndex object, std::uint32_t vertex) const;
  void write_face_events();
};

}  // namespace vossic::scene
