/*
 * Stores gravity, the worker count, materials and flags of single objects or nodes. Only
 * forbidding sleep on a sleeping node also touches the islands.
 */
#include <cstdint>

#include "core/engine/engine.hpp"
#include "core/error/internal_fault.hpp"

namespace vossic::engine {

void Engine::set_gravity(const Vector3& acceleration) { gravity = acceleration; }

void Engine::set_worker_count(std::size_t count) { worker_count = count; }

MaterialIndex Engine::add_material(const Material& material) {
  // The new index equals the size before the push, so it stays below UINT32_MAX.
  error::ensure(materials.size() < UINT32_MAX, "material indices fit in 32 bits");
  materials.push_back(material);
  return MaterialIndex(static_cast<std::uint32_t>(materials.size() - 1));
}

// Elements name their material by index, so later lookups through that index read the replacement.
void Engine::set_material(MaterialIndex material, const Material& replacement) {
  error::ensure(material.as_size() < materials.size(), "a replaced material exists");
  materials[material.as_size()] = replacement;
}

void Engine::set_self_collision(ObjectIndex object, bool on) {
  std::uint32_t& flags = objects[object.as_size()].flags;
  flags = on ? (flags | object::SELF_COLLISION) : (flags & ~object::SELF_COLLISION);
}

void Engine::set_never_sleep(NodeIndex node, bool on) {
  std::uint32_t& flags = nodes.flags[node.as_size()];
  if (!on) {
    flags &= ~node::NEVER_SLEEP;
    return;
  }
  if ((flags & node::NEVER_SLEEP) != 0) return;
  flags |= node::NEVER_SLEEP;
  // A sleeping node loses that flag at once, and the islands around it are marked changed.
  if ((flags & node::ASLEEP) != 0) {
    flags &= ~node::ASLEEP;
    mark_ring_dirty(node);
  }
}

}  // namespace vossic::engine
