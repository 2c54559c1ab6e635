#pragma once

#include <cstdint>
#include <vector>

#include "core/index/index.hpp"

namespace vossic::object {

// Object flag bits (Object::flags).
// The host removed the object; its slot stays and every operation naming it answers UnknownObject.
inline constexpr std::uint32_t REMOVED = 0x8u;
// The object is out of the simulation until enabled again.
inline constexpr std::uint32_t DISABLED = 0x100u;
// A wake or impact wakes every island of the touched piece instead of waking by radius.
inline constexpr std::uint32_t WAKE_WHOLE = 0x8000u;
// The object is tested against itself for collisions.
inline constexpr std::uint32_t SELF_COLLISION = 0x80000u;
// The flags every new object starts with.
inline constexpr std::uint32_t NEW_OBJECT_FLAGS = WAKE_WHOLE | SELF_COLLISION;

// One object added to the scene; never removed from the engine's list.
struct Object {
  std::vector<NodeIndex> nodes;               // its nodes, ascending (fracture appends clones)
  std::vector<TetrahedronIndex> tetrahedra;   // its elements in mesh order
  std::uint32_t flags = 0;                    // bit set of the flags above

  bool has(std::uint32_t flag) const { return (flags & flag) != 0; }
};

}  // namespace vossic::object
