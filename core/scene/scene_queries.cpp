/*
 * Answers the host's read-only questions by copying values out of the engine and the output
 * records. Object queries first pass check_known, so a refused query leaves the caller's vector
 * untouched. Results follow the object's own node or tetrahedron order, and lengths are turned
 * back into user units with the reciprocal of the current scale. The scene-wide counts at the end
 * need no object and cannot fail.
 */
#include <algorithm>

#include "core/error/internal_fault.hpp"
#include "core/scene/scene.hpp"

namespace vossic::scene {

namespace {

// Copies one per-node array of the object, each value multiplied by `factor`.
template <typename T>
void copy_node_values(const std::vector<NodeIndex>& nodes, const std::vector<T>& values, double factor,
                      std::vector<T>& out) {
  out.clear();
  out.reserve(nodes.size());
  for (NodeIndex node : nodes) out.push_back(values[node.as_size()] * factor);
}

}  // namespace

Result<void> Scene::node_positions(ObjectIndex object, std::vector<Vector3>& out) const {
  if (auto known = check_known(object); !known) return known;
  // One reciprocal per query, multiplied in: the same factor for every value.
  const double factor = 1.0 / driver.scale;
  copy_node_values(engine.objects[object.as_size()].nodes, engine.nodes.positions, factor, out);
  return {};
}

Result<void> Scene::node_velocities(ObjectIndex object, std::vector<Vector3>& out) const {
  if (auto known = check_known(object); !known) return known;
  // A velocity is a length per time and time is never scaled, so it takes the same factor as a
  // position.
  const double factor = 1.0 / driver.scale;
  copy_node_values(engine.objects[object.as_size()].nodes, engine.nodes.velocities, factor, out);
  return {};
}

Result<void> Scene::node_masses(ObjectIndex object, std::vector<double>& out) const {
  if (auto known = check_known(object); !known) return known;
  out.clear();
  // Masses leave as stored, because the scale applies to lengths only.
  for (NodeIndex node : engine.objects[object.as_size()].nodes) out.push_back(engine.nodes.masses[node.as_size()]);
  return {};
}

Result<void> Scene::tetrahedron_nodes(ObjectIndex object, std::vector<std::array<std::uint32_t, 4>>& out) const {
  if (auto known = check_known(object); !known) return known;
  const object::Object& record = engine.objects[object.as_size()];
  out.clear();
  out.reserve(record.tetrahedra.size());
  for (TetrahedronIndex t : record.tetrahedra) {
    std::array<std::uint32_t, 4> local{};
    const std::array<NodeIndex, 4>& nodes = engine.elements[t.as_size()].nodes;
    for (std::size_t c = 0; c < 4; ++c) {
      // The position in the sorted node list is the local index: in {4, 7, 9, 12}, node 9 becomes
      // 2.
      const auto found = std::lower_bound(record.nodes.begin(), record.nodes.end(), nodes[c]);
      // lower_bound returns the first node not less than the one sought, so a missing node would
      // yield a neighbour's index unless equality is tested.
      error::ensure(found != record.nodes.end() && *found == nodes[c], "a tetrahedron's nodes belong to its object");
      local[c] = static_cast<std::uint32_t>(found - record.nodes.begin());
    }
    out.push_back(local);
  }
  return {};
}

Result<void> Scene::tetrahedron_states(ObjectIndex object, std::vector<output::TetrahedronState>& out) const {
  if (auto known = check_known(object); !known) return known;
  error::ensure(object.as_size() < outputs.size(), "every object has an output record");
  outputs[object.as_size()].tetrahedron_states(engine, object, out, 1.0 / driver.scale);
  return {};
}

Result<std::span<const output::FaceEvent>> Scene::face_events(ObjectIndex object) const {
  if (auto known = check_known(object); !known) return std::unexpected(known.error());
  error::ensure(object.as_size() < outputs.size(), "every object has an output record");
  // The span views the scene's own list. The next step that is not refused clears that list, so a
  // caller must copy events it wants to keep.
  return std::span<const output::FaceEvent>(outputs[object.as_size()].face_events);
}

std::uint64_t Scene::awake_tetrahedron_count() const {
  std::uint64_t count = 0;
  for (const island::Island& island : engine.islands.islands) {
    // An awake island still marked as changed is left out, so the count can be lower than the
    // number of tetrahedra in awake islands.
    if (island.state == island::STATE_AWAKE && !island.changed) count += island.tetrahedra.size();
  }
  return count;
}

SceneStatistics Scene::statistics() const {
  SceneStatistics statistics;
  statistics.systems_solved = engine.systems_solved;
  statistics.solver_iterations = engine.solver_iterations;
  statistics.active_contacts = engine.contacts.active.size();
  statistics.islands = engine.islands.islands.size();
  return statistics;
}

}  // namespace vossic::scene
