/*
 * Decides whether systems can be applied without disturbing each other. One pass writes down which
 * system owns each node; a second looks from each system through its nodes' neighbours and its
 * elements, and on request its contacts, and stops at the first node owned by another system. The
 * two public functions differ only in whether contacts count.
 */
#include "core/engine/independent_systems.hpp"

#include <cstdint>
#include <limits>
#include <vector>

#include "core/error/internal_fault.hpp"

namespace vossic::engine {

namespace {

// Stands for a node that is in no system, so no real system may have this number.
constexpr std::uint32_t kNoSystem = std::numeric_limits<std::uint32_t>::max();

// Whether no system's elements (and, with `through_contacts`, its contacts'
// elements) or nodes' neighbours reach a node of another system.
bool systems_apart(std::span<const System> systems, const node::Nodes& nodes,
                   std::span<const element::Element> elements, bool through_contacts) {
  // One system or none has no other to reach, so the table is not built.
  if (systems.size() < 2) return true;
  error::ensure(systems.size() < kNoSystem, "systems are counted in 32 bits");
  std::vector<std::uint32_t> system_of(nodes.size(), kNoSystem);
  for (std::size_t s = 0; s < systems.size(); ++s) {
    for (NodeIndex node : systems[s].nodes) system_of[node.as_size()] = static_cast<std::uint32_t>(s);
  }
  // With nodes 1 and 2 in system 0 and node 3 in system 1, node 3 is foreign to system 0, while
  // node 4, in no system, is foreign to neither.
  const auto foreign = [&](NodeIndex node, std::uint32_t own) {
    const std::uint32_t of = system_of[node.as_size()];
    return of != kNoSystem && of != own;
  };
  const auto touches_foreign = [&](TetrahedronIndex tetrahedron, std::uint32_t own) {
    for (NodeIndex corner : elements[tetrahedron.as_size()].nodes) {
      if (foreign(corner, own)) return true;
    }
    return false;
  };
  for (std::size_t s = 0; s < systems.size(); ++s) {
    const auto own = static_cast<std::uint32_t>(s);
    const System& system = systems[s];
    for (NodeIndex node : system.nodes) {
      for (NodeIndex neighbour : nodes.neighbours[node.as_size()]) {
        if (foreign(neighbour, own)) return false;
      }
    }
    for (TetrahedronIndex tetrahedron : system.tetrahedra) {
      if (touches_foreign(tetrahedron, own)) return false;
    }
    if (!through_contacts) continue;
    for (const TetrahedronPair& pair : system.contacts) {
      if (touches_foreign(pair[0], own) || touches_foreign(pair[1], own)) return false;
    }
  }
  return true;
}

}  // namespace

bool systems_are_independent(std::span<const System> systems, const node::Nodes& nodes,
                             std::span<const element::Element> elements) {
  return systems_apart(systems, nodes, elements, true);
}

bool motions_are_independent(std::span<const System> systems, const node::Nodes& nodes,
                             std::span<const element::Element> elements) {
  return systems_apart(systems, nodes, elements, false);
}

}  // namespace vossic::engine
