/*
 * Carries out the scene's editing operations: each one checks its input and then either changes
 * the engine at once or leaves settings and queue entries in the driver for a later step.
 * Operations on an object pass through check_known, and those on a single vertex through
 * object_node, which turns a local vertex into an engine node. add_object also extends outputs and
 * tetrahedron_table, whose order must follow the engine's object and tetrahedron indices because
 * queries and face events look entries up by them.
 */
#include "core/scene/scene.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/error/internal_fault.hpp"
#include "core/mesh/face_neighbours.hpp"
#include "core/mesh/orientation.hpp"
#include "core/scene/glue_pairing.hpp"

namespace vossic::scene {

namespace {

constexpr double kSmallestScale = 0.001;
constexpr double kLargestScale = 1000.0;

std::unexpected<Error> fail(ErrorKind kind) { return std::unexpected(Error(kind)); }

// The binary search needs the object's node list in ascending order.
bool holds_node(const object::Object& object, NodeIndex node) {
  return std::binary_search(object.nodes.begin(), object.nodes.end(), node);
}

bool all_known_materials(std::span<const MaterialIndex> materials, std::size_t material_count) {
  return std::all_of(materials.begin(), materials.end(),
                     [&](MaterialIndex m) { return m.as_size() < material_count; });
}

}  // namespace

Result<void> Scene::check_known(ObjectIndex object) const {
  // The range test comes first, so the flag is read only for an index that exists. A removed
  // object still has its slot, so the range test alone would let it through.
  if (object.as_size() >= engine.objects.size() || engine.objects[object.as_size()].has(object::REMOVED)) {
    return fail(ErrorKind::UnknownObject);
  }
  return {};
}

// GCC 12 at -O3 copies the returned node index together with the unused
// bytes of the error beside it and reports those bytes as maybe uninitialized.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
Result<NodeIndex> Scene::object_node(ObjectIndex object, std::uint32_t vertex) const {
  if (auto known = check_known(object); !known) return std::unexpected(known.error());
  const std::vector<NodeIndex>& nodes = engine.objects[object.as_size()].nodes;
  // An object with 8 nodes accepts vertices 0 to 7.
  if (vertex >= nodes.size()) return fail(ErrorKind::IndexOutOfRange);
  return nodes[vertex];
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

Result<void> Scene::set_scale(double scale) {
  // Written so that NaN fails too.
  if (!(scale >= kSmallestScale && scale <= kLargestScale)) return fail(ErrorKind::ScaleOutOfRange);
  // Stored lengths keep the scale they entered with, while queries divide by the scale of the
  // moment: a coordinate of 1 added at scale 2 is stored as 2 and reads back as 0.5 once the scale
  // is 4.
  driver.scale = scale;
  return {};
}

Result<void> Scene::set_gravity(const Vector3& gravity) {
  if (!gravity.is_finite()) return fail(ErrorKind::NonFiniteValue);
  engine.set_gravity(gravity);
  return {};
}

Result<void> Scene::set_worker_count(std::size_t count) {
  // No upper bound here: the parallel regions cap the threads they start.
  if (count == 0) return fail(ErrorKind::InvalidWorkerCount);
  engine.set_worker_count(count);
  return {};
}

Result<void> Scene::set_glue_all(std::optional<driver::GlueStrengths> strengths) {
  // The damping test runs only on strengths already known to be finite. Passing none skips the
  // checks and clears the setting.
  if (strengths && (!std::isfinite(strengths->first) || !std::isfinite(strengths->second) ||
                    !glue_pairing::has_finite_damping_time(strengths->first, strengths->second))) {
    return fail(ErrorKind::NonFiniteValue);
  }
  driver.glue_all = strengths;
  return {};
}

Result<ObjectIndex> Scene::add_object(const TetrahedralMesh& mesh, const materials::TetrahedronMaterials& materials,
                                      bool self_collision, bool start_disabled) {
  const Result<std::vector<MaterialIndex>> resolved = materials.resolve(mesh.tetrahedrons.size());
  if (!resolved) return std::unexpected(resolved.error());

  // The orientation is judged where the object will live: in internal units.
  TetrahedralMesh scaled = mesh;
  // A coordinate that overflows here becomes infinite and is refused by the check below. The
  // caller's mesh stays in user units because only the copy is scaled.
  for (Vector3& p : scaled.positions) p *= driver.scale;
  if (auto oriented = mesh::orientation::check_orientation(scaled); !oriented) {
    return std::unexpected(oriented.error());
  }
  if (!all_known_materials(*resolved, engine.materials.size())) return fail(ErrorKind::UnknownMaterial);
  // Neighbours depend only on which nodes the tetrahedra share, so the unscaled mesh serves as
  // well.
  const auto neighbours = mesh::face_neighbours::face_neighbours(mesh.tetrahedrons);
  if (!neighbours) return std::unexpected(neighbours.error());

  // The input checks end above this call. A new refusal belongs before it, or a failed call would
  // leave an object behind.
  const ObjectIndex object = engine.add_object(scaled.positions, scaled.tetrahedrons, *resolved, *neighbours);
  driver.new_objects.push_back(object);
  engine.set_self_collision(object, self_collision);
  if (auto disabled = engine.set_object_disabled(object, start_disabled); !disabled) {
    error::fault("a new object can be disabled");
  }
  // The record reads the new elements' nodes, so it can be made only after the engine has added
  // them. One push per object keeps outputs indexable by ObjectIndex.
  outputs.push_back(output::ObjectOutput::create(engine, object));
  const std::size_t count = mesh.tetrahedrons.size();
  for (std::size_t i = 0; i < count; ++i) {
    // If the first object has 5 tetrahedra, tetrahedron 2 of the second lands in entry 7 as
    // {second object, 2}.
    tetrahedron_table.push_back({object, static_cast<std::uint32_t>(i)});
  }
  return object;
}

Result<void> Scene::remove_object(ObjectIndex object) {
  if (auto known = check_known(object); !known) return known;
  engine.remove_object(object);
  const object::Object& record = engine.objects[object.as_size()];

  // Driven records and forces are kept by engine node, not by object, so they are found through
  // the removed object's node list. That list must still be intact after the engine's removal.
  std::erase_if(driver.driven, [&](const auto& entry) { return holds_node(record, entry.first); });
  std::erase_if(driver.queued_forces, [&](const engine::QueuedForce& f) { return holds_node(record, f.node); });
  driver.pending_materials.erase(object);
  std::erase(driver.new_objects, object);
  return {};
}

Result<void> Scene::set_object_disabled(ObjectIndex object, bool disabled) {
  if (auto known = check_known(object); !known) return known;
  return engine.set_object_disabled(object, disabled);
}

Result<void> Scene::set_self_collision(ObjectIndex object, bool on) {
  if (auto known = check_known(object); !known) return known;
  engine.set_self_collision(object, on);
  return {};
}

Result<void> Scene::set_never_sleep(ObjectIndex object, std::uint32_t vertex, bool on) {
  const Result<NodeIndex> node = object_node(object, vertex);
  if (!node) return std::unexpected(node.error());
  engine.set_never_sleep(*node, on);
  return {};
}

Result<MaterialIndex> Scene::add_material(const MaterialParameters& parameters) {
  // The material is validated before the engine sees it, so a refused one takes up no index.
  const Result<Material> material = Material::create(parameters);
  if (!material) return std::unexpected(material.error());
  return engine.add_material(*material);
}

Result<void> Scene::set_material(MaterialIndex material, const MaterialParameters& parameters) {
  if (material.as_size() >= engine.materials.size()) return fail(ErrorKind::UnknownMaterial);
  const Result<Material> replacement = Material::create(parameters);
  if (!replacement) return std::unexpected(replacement.error());
  engine.set_material(material, *replacement);

  // Masses and toughness of the elements using it follow at the next step.
  for (std::uint32_t i = 0; i < engine.objects.size(); ++i) {
    const object::Object& record = engine.objects[i];
    // An object with a queued list is skipped because that list may hold choices newer than those
    // its elements carry now.
    if (record.has(object::REMOVED) || driver.pending_materials.contains(ObjectIndex(i))) continue;
    std::vector<MaterialIndex> current;
    current.reserve(record.tetrahedra.size());
    for (TetrahedronIndex t : record.tetrahedra) current.push_back(engine.elements[t.as_size()].material);
    if (std::find(current.begin(), current.end(), material) != current.end()) {
      // The queued list equals the one in use: materials {0, 0, 1} are queued as {0, 0, 1} when
      // material 1 changes. The entry is there to have the step refresh what depends on the
      // parameters.
      driver.pending_materials.emplace(ObjectIndex(i), std::move(current));
    }
  }
  return {};
}

Result<void> Scene::set_object_material(ObjectIndex object, const materials::TetrahedronMaterials& materials) {
  if (auto known = check_known(object); !known) return known;
  Result<std::vector<MaterialIndex>> resolved =
      materials.resolve(engine.objects[object.as_size()].tetrahedra.size());
  if (!resolved) return std::unexpected(resolved.error());
  if (!all_known_materials(*resolved, engine.materials.size())) return fail(ErrorKind::UnknownMaterial);
  // An explicit choice overrides whatever is queued, including a list that set_material put there.
  driver.pending_materials.insert_or_assign(object, std::move(*resolved));
  return {};
}

Result<void> Scene::add_force(ObjectIndex object, std::uint32_t vertex, const Vector3& force) {
  const Result<NodeIndex> node = object_node(object, vertex);
  if (!node) return std::unexpected(node.error());
  if (!force.is_finite()) return fail(ErrorKind::NonFiniteValue);
  // Each call appends an entry, so a second force on the same vertex does not replace the first.
  driver.queued_forces.push_back({*node, force});
  return {};
}

Result<void> Scene::drive(ObjectIndex object, std::span<const DrivenTarget> targets) {
  if (auto known = check_known(object); !known) return known;
  const object::Object& record = engine.objects[object.as_size()];
  // Every target is checked before any record changes.
  for (const DrivenTarget& t : targets) {
    if (t.vertex >= record.nodes.size()) return fail(ErrorKind::IndexOutOfRange);
    if (!t.target.is_finite()) return fail(ErrorKind::NonFiniteValue);
  }
  // Records are switched off rather than erased, so the next step can still see which nodes to
  // release. This has to run before the loop below, or it would switch off the new targets too.
  // With vertices 2 and 5 driven, a call listing 5 and 7 leaves 2 inactive and 5 and 7 active; an
  // empty list releases all of them.
  for (auto& [node, driven] : driver.driven) {
    if (holds_node(record, node)) driven.active = false;
  }
  for (const DrivenTarget& t : targets) {
    // Indexing reuses the node's record or creates one, so a vertex listed twice ends with its
    // later target.
    engine::DrivenRecord& driven = driver.driven[record.nodes[t.vertex]];
    driven.active = true;
    driven.target = t.target * driver.scale;
  }
  return {};
}

Result<void> Scene::skip_to(double time) {
  if (!std::isfinite(time)) return fail(ErrorKind::NonFiniteValue);
  if (driver.clock && time < *driver.clock) return fail(ErrorKind::TimeWentBackwards);
  // An unset clock stays unset, so skipping does not start it; the queued forces are dropped
  // either way. A time equal to the clock is accepted.
  if (driver.clock) driver.clock = time;
  driver.queued_forces.clear();
  return {};
}

Result<void> Scene::add_glue_region(const glue_pairing::ConvexRegion& region, std::span<const ObjectIndex> members,
                                    double first_strength, double second_strength) {
  for (ObjectIndex member : members) {
    if (auto known = check_known(member); !known) return known;
  }
  if (!std::isfinite(first_strength) || !std::isfinite(second_strength) ||
      !glue_pairing::has_finite_damping_time(first_strength, second_strength)) {
    return fail(ErrorKind::NonFiniteValue);
  }
  for (const glue_pairing::Plane& plane : region.planes) {
    if (!plane.normal.is_finite() || !std::isfinite(plane.offset)) return fail(ErrorKind::NonFiniteValue);
  }

  // The region and the member list are copied, so the caller's own data is neither changed nor
  // needed afterwards.
  glue_pairing::GlueRegion glue{region, {members.begin(), members.end()}, first_strength, second_strength};
  // Scaling space moves a plane along its normal without turning it, so only the offset changes:
  // at scale 2 an offset of 3 becomes 6.
  for (glue_pairing::Plane& plane : glue.region.planes) plane.offset *= driver.scale;
  driver.glue_regions.push_back(std::move(glue));
  return {};
}

}  // namespace vossic::scene
