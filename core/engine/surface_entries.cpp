#include "core/engine/surface_entries.hpp"

#include <algorithm>
#include <map>
#include <optional>

#include "core/collision/nearest_surface.hpp"
#include "core/collision/surface_entry.hpp"
#include "core/engine/engine.hpp"

namespace vossic::engine {

namespace surface_entries {

std::vector<PassiveSurface> passive_surfaces(const collision::colliders::Colliders& colliders,
                                             const island::Islands& islands) {
  std::vector<PassiveSurface> surfaces;
  for (const auto& [id, collider] : colliders.all()) {
    // The collider of an island rebuilt since the last pass (woken by an
    // impact, say) waits for the next pass to be dropped.
    const island::Island* island = islands.find(id);
    if (island != nullptr && island->state != island::STATE_AWAKE && collider.tree)
      surfaces.push_back({island->piece, &collider});
  }
  return surfaces;
}

namespace {

// The resting overlap that contacts leave alone: a path that ends no deeper
// than this behind the surface it entered is left to them.
constexpr double kEntryAllowance = 0.02;
// How deep behind the entered surface a stopped path ends: inside the
// resting overlap, so that contacts take the body over from there.
constexpr double kStoppedDepth = 0.5 * kEntryAllowance;

bool boxes_meet(const AxisAlignedBoundingBox& a, const Vector3& from, const Vector3& to) {
  return std::min(from.x, to.x) <= a.maximum.x && std::max(from.x, to.x) >= a.minimum.x &&
         std::min(from.y, to.y) <= a.maximum.y && std::max(from.y, to.y) >= a.minimum.y &&
         std::min(from.z, to.z) <= a.maximum.z && std::max(from.z, to.z) >= a.minimum.z;
}

// How far along its move a body may go: the share of the move and the
// outward normal of the surface its earliest stopped node entered.
struct Stop {
  double fraction = 1.0;
  Vector3 outward;
};

}  // namespace

void stop_surface_entries(Engine& engine, const System& system, std::span<const PassiveSurface> passive) {
  node::Nodes& nodes = engine.nodes;
  const island::Islands& islands = engine.islands;
  if (passive.empty()) return;
  // Per body (a piece may span several islands of the system), so that a
  // body stops as a whole and its elements keep their shape.
  std::map<IslandId, Stop> stops;
  std::vector<const collision::Collider*> reach;
  for (std::size_t position : system.islands) {
    const island::Island& island = islands.islands[position];
    for (NodeIndex node : island.nodes) {
      const std::size_t i = node.as_size();
      const Vector3 from = nodes.previous_positions[i];
      const Vector3 to = nodes.positions[i];
      // A node that moved no farther than the allowance cannot end deeper
      // than that behind a surface it entered.
      const double travel = (to - from).length();
      if (!(travel > kEntryAllowance)) continue;
      // The path is taken from up to the allowance back, so that a node
      // already resting just behind the surface cannot go on through it.
      const Vector3 back = from - (to - from) * (kEntryAllowance / travel);
      reach.clear();
      for (const PassiveSurface& surface : passive) {
        if (surface.piece != island.piece && boxes_meet(surface.collider->bounds, back, to))
          reach.push_back(surface.collider);
      }
      if (reach.empty()) continue;
      const std::optional<collision::surface_entry::Entry> entry =
          collision::surface_entry::first_entry(reach, nodes, back, to);
      if (!entry) continue;
      const double start = (entry->point - from).dot(entry->outward);
      const double end = (entry->point - to).dot(entry->outward);
      if (!(end > kEntryAllowance)) continue;
      // A node that ends inside the body nearer the surface it entered than
      // the far side is pushed back out that way by its contacts, and an
      // impact keeps its force; one that crosses a corner leaves by a side.
      // Only one that went on out through the far side (the reverse path
      // enters the body there) or that lies nearer the far side, where
      // contacts would push it on, is stopped.
      const auto far_side = [&](const Vector3& outward) { return outward.dot(entry->outward) < -0.5; };
      const auto exit = collision::surface_entry::first_entry(reach, nodes, to, entry->point);
      if (!(exit && far_side(exit->outward))) {
        const auto way_out = collision::nearest_surface::nearest_outer_point(reach, nodes, to);
        if (!(way_out && far_side(way_out->point.outward))) continue;
      }
      // The depth behind the entered surface grows along the path from
      // `start` to `end`; the node stops where it reaches kStoppedDepth.
      const double fraction = std::clamp((kStoppedDepth - start) / (end - start), 0.0, 1.0);
      Stop& stop = stops[island.piece];
      if (fraction < stop.fraction) stop = {fraction, entry->outward};
    }
  }
  if (stops.empty()) return;
  for (std::size_t position : system.islands) {
    const island::Island& island = islands.islands[position];
    const auto found = stops.find(island.piece);
    if (found == stops.end()) continue;
    const Stop& stop = found->second;
    for (NodeIndex node : island.nodes) {
      const std::size_t i = node.as_size();
      nodes.positions[i] = nodes.previous_positions[i] + (nodes.positions[i] - nodes.previous_positions[i]) * stop.fraction;
      // The body keeps its sliding but no longer moves into the surface.
      const double into = nodes.velocities[i].dot(stop.outward);
      if (into < 0.0) nodes.velocities[i] -= stop.outward * into;
    }
    for (TetrahedronIndex tetrahedron : island.tetrahedra) engine.update_element(tetrahedron);
    for (NodeIndex node : island.nodes) fracture::Fracture::refresh_solved_node(node, nodes, engine.elements);
  }
}

}  // namespace surface_entries

}  // namespace vossic::engine
