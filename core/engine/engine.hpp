#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/collision/colliders.hpp"
#include "core/collision/contact_map.hpp"
#include "core/element/element.hpp"
#include "core/engine/substep.hpp"
#include "core/engine/system.hpp"
#include "core/engine/worker_count.hpp"
#include "core/error/error.hpp"
#include "core/fracture/fracture.hpp"
#include "core/index/index.hpp"
#include "core/island/contact_island.hpp"
#include "core/island/island.hpp"
#include "core/material/material.hpp"
#include "core/math/vector3.hpp"
#include "core/mesh/face_neighbours.hpp"
#include "core/node/nodes.hpp"
#include "core/object/object.hpp"
#include "core/parallel/lazy_worker_pool.hpp"
#include "core/profile/profile.hpp"
#include "core/response/contact_selection.hpp"
#include "core/response/contact_terms_in_parts.hpp"
#include "core/solver/scratch_memory.hpp"

namespace vossic::engine {

// The stage a substep's whole time is recorded under in a profile.
inline constexpr std::string_view kSubstepStage = "substep";

// The whole simulation state of one scene. The scene owns exactly one engine
// and is its only user; one thread at a time. Lengths are internal units (the
// scene's scale already applied), times in seconds.
struct Engine {
  std::vector<Material> materials;              // by MaterialIndex; replaced in place, never removed
  std::vector<object::Object> objects;          // by ObjectIndex; never compacted
  node::Nodes nodes;                            // every node of every object
  std::vector<element::Element> elements;       // by TetrahedronIndex
  island::Islands islands;                      // islands and their lookups
  collision::colliders::Colliders colliders;    // the collision surface of every island
  collision::colliders::CollisionReport collision_report;  // the result of the last detection pass
  collision::contact_map::ContactMap contacts;  // active and parked contacts by tetrahedron pair
  fracture::Fracture fracture;                  // split queue, budgets and tetrahedra changed by fracture this step
  std::vector<solver::ScratchMemory> scratch;   // solver buffers, one per solving thread; only grows
  response::contact_selection::SelectionBuffers selection_buffers;  // contact selection's memory; only grows
  response::contact_terms_in_parts::Buffers contact_spread_buffers;  // the team's contact terms' memory; only grows
  Vector3 gravity{0.0, -9.81, 0.0};             // acceleration of every node (length units / s²)
  std::size_t worker_count = default_worker_count();  // threads a substep's parallel regions may use, ≥ 1
  std::uint64_t systems_solved = 0;             // solutions applied so far
  std::uint64_t solver_iterations = 0;          // conjugate-gradient iterations of those solutions
  std::uint32_t substep_count = 0;              // substeps run so far; wraps without a check
  // Where substeps record their stage times and solve counts; none: nothing
  // is timed or counted. The stages of kSubstepStage add up to its time.
  profile::Profile* profile = nullptr;

  // Runs one substep: the driven nodes' aim and the host's forces, the step
  // counter, island rebuilds, collision and contact detection with the
  // waking they cause, contact selection and the solve of every awake
  // island, the driven nodes' motion, node splitting, the pinning of escaped
  // islands and the waking of unsupported clusters, in that order.
  void substep(const SubstepInput& input);

  // Adds an object whose mesh the scene has already checked. positions: one
  // per vertex (internal units); tetrahedra: four local vertex indices each;
  // materials: one per tetrahedron; face_neighbours: the mesh's table in local
  // tetrahedron indices. Creates nodes and elements, queues the nodes for the
  // next island update and returns the new object's index. A local vertex
  // index outside the vertex list is an internal fault.
  ObjectIndex add_object(std::span<const Vector3> positions,
                         std::span<const std::array<std::uint32_t, 4>> tetrahedra,
                         std::span<const MaterialIndex> materials,
                         std::span<const mesh::face_neighbours::FaceNeighbours> face_neighbours);

  // Disables or enables an object; UnknownObject for an index past the list
  // or a removed object. Setting the current state again changes nothing.
  Result<void> set_object_disabled(ObjectIndex object, bool disabled);

  // Takes the object out for good: detached unless disabled already, and
  // marked REMOVED; its index is never reused.
  void remove_object(ObjectIndex object);

  // Switches the object's collisions with itself; its collider follows when
  // it is next rebuilt.
  void set_self_collision(ObjectIndex object, bool on);

  // Forbids or allows one node to sleep; forbidding wakes it when asleep and
  // marks the islands around it for rebuilding.
  void set_never_sleep(NodeIndex node, bool on);

  // The acceleration of every node from the next substep on (length units / s²).
  void set_gravity(const Vector3& acceleration);
  // The threads a substep may use from now on; the caller checks count ≥ 1.
  void set_worker_count(std::size_t count);

  // Appends a material (already clamped) and returns its index.
  MaterialIndex add_material(const Material& material);
  // Replaces an existing material in place; elements using it read the new
  // parameters at once (masses and toughness follow when their pending
  // materials are applied).
  void set_material(MaterialIndex material, const Material& replacement);

  // Glues the pairs of tetrahedra (either order) that overlap now, at the
  // current step; returns how many were glued (see response::glue).
  std::size_t glue_tetrahedrons(std::span<const TetrahedronPair> pairs, double first_strength,
                                double second_strength);

  // The tetrahedra fracture changed since the last call, each once, in the
  // order they changed; clears their FRACTURE_CHANGED flags and the list.
  std::vector<TetrahedronIndex> take_fracture_changes();

  // Takes one object out of the simulation: its islands are marked changed,
  // its nodes detached, its contacts removed. Used by disabling and removal.
  void detach(ObjectIndex object);

  // Puts a disabled object back: clears DISABLED and DETACHED, recomputes
  // the part labels and queues its nodes; positions, velocities and sleep
  // flags stay as they were.
  void attach(ObjectIndex object);

  // Marks for rebuilding the island of a node and the islands of every node
  // of its incident elements.
  void mark_ring_dirty(NodeIndex node);

  // Dissolves every changed island and builds islands for the pending nodes.
  void update_islands();

  // The glue bonds as the waking code sees them: those of the active and then
  // the parked contacts, in key order; an element's object is the owner of
  // its first corner.
  island::wake::Glue glue() const;

  // What a series of wakes that changes no contact reads once: the glue and,
  // per object, whether any of its nodes slept when the series began. Wakes
  // only clear sleep flags, so an object without a sleeping node stays so.
  struct WakeSeries {
    island::wake::Glue glue;
    std::vector<std::uint8_t> has_sleeping_node;  // by object index
    // By island position: whether a wake of the series has woken the whole
    // piece the island belongs to. Waking it again would change nothing (a
    // wake only clears sleep flags and marks islands changed).
    std::vector<std::uint8_t> piece_woken;
  };
  WakeSeries wake_series() const;

  // Wakes around one node: the whole piece of its island when its object
  // wakes whole and is not glued, otherwise the sleeping nodes within the
  // wake radius of its position, flooding from each of its elements.
  void wake_node(NodeIndex node);
  // The same within a series of wakes. A flood crosses only face neighbours
  // and glue bonds, so in an unglued object without a sleeping node it would
  // wake nothing and is skipped, and a piece the series has woken whole is
  // not woken again (a throw or a grip aims every node of its object, each of
  // which used to flood its whole wake radius or wake its whole piece).
  void wake_node(NodeIndex node, WakeSeries& series);

  // Wakes around the new impacts of a substep (tetrahedron pairs, as contact
  // detection returns them): for each element of an impact that has an active
  // contact and belongs to a non-driven island, its whole piece or the
  // sleeping nodes within the wake radius of the contact point.
  void wake_touched(std::span<const TetrahedronPair> impacts);

  // Collision detection of the current substep (the step counter already
  // advanced): the colliders' pass, whose report replaces the last one; the
  // islands it found outside the world are marked, the fast movers it
  // stopped are moved to their first hit, and then the swept pairs are
  // tested. dt: the unrounded substep length (s). Pair tests run on the
  // threads of `pool` (the engine's own in a substep; tests pass their own).
  void detect_collisions(double dt, parallel::WorkerPool& pool);

  // Sets `left_world` on the islands of these ids, which must be live; they
  // are pinned after the solve (pin_escaped_islands).
  void mark_left_world(std::span<const IslandId> escaped);

  // Moves every island that collision stopped by its displacement and
  // refits its collider (due at this step); a zero displacement leaves it.
  void apply_stops(std::span<const collision::colliders::IslandStop> stops);

  // Pins every awake, unchanged island whose collider left the collision
  // world: its nodes become driven and it and its non-driven neighbours'
  // islands are marked changed.
  void pin_escaped_islands();

  // Builds the system of one solve item: its islands' nodes and elements in
  // item order, each node's system row, the elements' PLASTIC flag from
  // their materials, the islands' mass and the item's contacts. A large
  // system's rows and elements are spread over the threads of `pool` (none:
  // the calling thread alone).
  System prepare_system(const island::contact_island::ContactIsland& item, parallel::WorkerPool* pool);

  // Solves every awake island for the new velocities after contact
  // selection: `items` are the contact islands it formed; awake islands
  // without contacts are added, the queue is ordered by cost, the large
  // contact systems are solved by the whole team and the rest on the worker
  // queue; the solutions are applied in queue order. dt32: the substep length
  // rounded to single precision and back (s); sleep_threshold: the squared
  // length below which a node rests (sleep_threshold(dt32)).
  void solve(std::vector<island::contact_island::ContactIsland> items, double dt32, double sleep_threshold);

  // The part of applying a solution that touches only the system's own nodes
  // and elements: new velocities and positions, pending corrections, element
  // rotations and plasticity, fracture's stress parts and node evaluation.
  // A large system's elements and nodes are spread over the threads of `pool`
  // (none: the calling thread alone).
  void apply_motion(const System& system, const Solution& solution, double dt32, parallel::WorkerPool* pool);
  // The rest, on the calling thread and in system order: the sleep test of
  // the system's islands, the fracture candidates of its nodes, the return of
  // the solved contacts, and the count of the solve.
  void finish_solution(const System& system, Solution solution, double sleep_threshold);
  // Once every system is finished: refits the colliders of the solved islands
  // that are not marked changed (due at the next step), on the pool's threads.
  void refit_solved_colliders(std::span<const System> systems);
  // Brings one solved element up to date with its nodes: rotation, plastic
  // strain when plastic, stress parts when breakable. Touches only the element.
  void update_element(TetrahedronIndex tetrahedron);

  // The threads every parallel region of a substep runs on, made at the first
  // call; it follows worker_count. Its threads start when a region first
  // needs them and stay parked between regions.
  parallel::WorkerPool& worker_pool() { return worker_pool_.get(worker_count); }

 private:
  // Contact detection over the last collision report's pairs: updates the
  // contact map and returns the new impacts, ascending.
  std::vector<TetrahedronPair> detect_contacts();
  // Groups the islands that contacts join into solve items.
  std::vector<island::contact_island::ContactIsland> select_contacts();
  // Splits the nodes that fracture queued as candidates.
  void split_nodes();

  // Records the object as owner of its nodes and queues them for islands.
  void queue_object_nodes(ObjectIndex object);

  parallel::LazyWorkerPool worker_pool_;  // no threads until the first parallel region
};

}  // namespace vossic::engine
