#include "core/engine/driven_nodes.hpp"

#include <optional>

#include "core/engine/engine.hpp"
#include "core/error/internal_fault.hpp"
#include "core/fracture/group_merge.hpp"

namespace vossic::engine {

namespace {

// The object owning a driven node; the scene removes the records of removed
// objects, so an owner is always there.
ObjectIndex owner_of(const engine::Engine& engine, NodeIndex node) {
  const auto& owners = engine.islands.node_objects;
  error::ensure(node.as_size() < owners.size() && owners[node.as_size()].as_size() < engine.objects.size(),
                "a driven node's object exists");
  return owners[node.as_size()];
}

// Fresh keys −1, −2, ... in tetrahedron order: a release undoes the groups
// the grip had joined, so fracture may separate the object freely again.
void reset_split_keys(engine::Engine& engine, ObjectIndex object) {
  std::int64_t key = -1;
  for (TetrahedronIndex tetrahedron : engine.objects[object.as_size()].tetrahedra) {
    engine.elements[tetrahedron.as_size()].split_key = key;
    key -= 1;
  }
}

// A driven island's collider is built knowing whether the island moves;
// when that changes, the collider is dropped so that the next detection
// builds it again with the new status.
void drop_collider_on_motion_change(engine::Engine& engine, IslandId island, bool moving) {
  const collision::Collider* collider = engine.colliders.find(island);
  if (collider && collider->moving != moving) engine.colliders.rebuild(island);
}

// What the wakes of one pass over the kinematic records read, collected at
// the first wake: the wakes change no contact.
class WakesOnce {
 public:
  explicit WakesOnce(const engine::Engine& engine) : engine_(engine) {}
  engine::Engine::WakeSeries& get() {
    if (!series_) series_ = engine_.wake_series();
    return *series_;
  }

 private:
  const engine::Engine& engine_;
  std::optional<engine::Engine::WakeSeries> series_;
};

void throw_with(engine::Engine& engine, const KinematicRecord& record, WakesOnce& wakes) {
  node::Nodes& nodes = engine.nodes;
  Vector3& velocity = nodes.velocities[record.node.as_size()];
  if (velocity == record.velocity) return;
  velocity = record.velocity;
  // A NaN length counts as moving.
  if (nodes.has(record.node, node::DRIVEN | node::ASLEEP) && !(velocity.length_squared() == 0.0)) {
    engine.wake_node(record.node, wakes.get());
  }
}

}  // namespace

std::vector<KinematicRecord> take_driven_records(engine::Engine& engine, std::map<NodeIndex, DrivenRecord>& driven,
                                                 double interval) {
  std::vector<KinematicRecord> records;
  std::map<ObjectIndex, DrivenChanges> changes;
  node::Nodes& nodes = engine.nodes;
  for (auto& [index, record] : driven) {
    if (nodes.has(index, node::DETACHED)) continue;
    const Vector3 position = nodes.positions[index.as_size()];
    DrivenChanges& change = changes[owner_of(engine, index)];
    std::uint32_t& flags = nodes.flags[index.as_size()];
    if (record.active) {
      if ((flags & node::DRIVEN) != 0) {
        change.moved = true;
      } else {
        flags = (flags | node::DRIVEN) & ~node::ASLEEP;
        engine.mark_ring_dirty(index);
        change.became_driven = true;
      }
      record.velocity = (record.target - position) / interval;
      // A target too far to reach in one step within the double range (a
      // finite one near its end) would carry the node to inf or NaN: it
      // stays where it is, as a body whose solve would do so stays at rest.
      if (!record.velocity.is_finite()) record.velocity = {};
      records.push_back({position, record.velocity, index, false});
    } else if ((flags & node::DRIVEN) != 0) {
      flags &= ~node::DRIVEN;
      engine.mark_ring_dirty(index);
      change.released = true;
      records.push_back({position, record.velocity, index, true});
    }
  }
  // Released records are done; those of disabled objects wait for the object.
  std::erase_if(driven, [&](const auto& entry) {
    return !entry.second.active && !nodes.has(entry.first, node::DETACHED);
  });

  for (const auto& [object, change] : changes) {
    if (change.released) reset_split_keys(engine, object);
    // A move alone keeps the groups as they are.
    if (change.became_driven || (change.released && change.moved)) {
      fracture::group_merge::merge_split_groups(engine.objects[object.as_size()], engine.elements, nodes);
    }
  }
  return records;
}

void throw_released(engine::Engine& engine, const KinematicRecord& record) {
  WakesOnce wakes(engine);
  throw_with(engine, record, wakes);
}

void throw_released_nodes(engine::Engine& engine, std::span<const KinematicRecord> records) {
  WakesOnce wakes(engine);
  for (const KinematicRecord& record : records) {
    if (record.released) throw_with(engine, record, wakes);
  }
}

void aim_driven_nodes(engine::Engine& engine, std::span<const KinematicRecord> records, std::uint32_t k, double dt) {
  node::Nodes& nodes = engine.nodes;
  const double elapsed = static_cast<double>(k) * dt;
  WakesOnce wakes(engine);
  for (const KinematicRecord& record : records) {
    if (record.released) {
      throw_with(engine, record, wakes);
      continue;
    }
    const std::size_t n = record.node.as_size();
    const Vector3 target = record.start + record.velocity * elapsed;
    if (target == nodes.positions[n]) continue;
    nodes.velocities[n] = (target - nodes.positions[n]) / dt;
    nodes.flags[n] |= node::KINEMATIC_MOTION;

    if (const auto at = engine.islands.node_island(record.node)) {
      island::Island& island = engine.islands.islands[*at];
      if (island.state == island::STATE_DRIVEN) {
        const bool was_resting = !island.motion_step.has_value();
        island.motion_step = engine.substep_count;
        if (was_resting) drop_collider_on_motion_change(engine, island.id, true);
      }
    }
    if (dt > 0.0 && nodes.has(record.node, node::DRIVEN | node::ASLEEP)) engine.wake_node(record.node, wakes.get());
  }
}

void advance_driven_nodes(engine::Engine& engine, double dt32) {
  // Two substeps without a kinematic move: the island rests again.
  std::vector<IslandId> stopped;
  for (island::Island& island : engine.islands.islands) {
    if (!island.motion_step) continue;
    const auto since = static_cast<std::int32_t>(engine.substep_count - *island.motion_step);
    if (since < 2) continue;
    island.motion_step.reset();
    stopped.push_back(island.id);
  }
  for (IslandId island : stopped) drop_collider_on_motion_change(engine, island, false);

  node::Nodes& nodes = engine.nodes;
  constexpr std::uint32_t kAimed = node::KINEMATIC_MOTION | node::DRIVEN;
  for (std::size_t n = 0; n < nodes.size(); ++n) {
    if ((nodes.flags[n] & kAimed) != kAimed) continue;
    nodes.flags[n] &= ~node::KINEMATIC_MOTION;
    // dt32 differs from dt, so the node ends near, not on, the substep's
    // target; the next substep aims again from where it is.
    nodes.positions[n] += nodes.velocities[n] * dt32;
    nodes.velocities[n] = Vector3{};
  }

  for (const island::Island& island : engine.islands.islands) {
    if (island.motion_step) engine.colliders.refit(island.id, nodes, engine.substep_count + 1);
  }
}

}  // namespace vossic::engine
