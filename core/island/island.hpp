#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "core/index/index.hpp"
#include "core/index/island_id.hpp"
#include "core/island/wake.hpp"

namespace vossic::node {
struct Nodes;
}
namespace vossic::element {
struct Element;
}
namespace vossic::material {
struct Material;
}
namespace vossic::math {
struct Vector3;
}

namespace vossic::island {

// The three states of an island, stored as one byte.
inline constexpr std::uint8_t STATE_AWAKE = 0;
inline constexpr std::uint8_t STATE_DRIVEN = 1;
inline constexpr std::uint8_t STATE_ASLEEP = 2;

// A connected group of nodes in one state with the elements it owns: the unit
// of collision, contact parking, solving and sleeping.
struct Island {
  std::vector<TetrahedronIndex> tetrahedra;   // owned elements, ascending
  std::vector<NodeIndex> nodes;               // ascending up to 50 nodes, else by (part label, node)
  std::optional<std::uint32_t> motion_step;   // driven islands: last step one of its nodes moved kinematically
  IslandId id = 0;                            // never reused
  double mass = 0.0;                          // sum of the owned elements' masses
  IslandId piece = 0;                         // one island id shared by all islands of its piece
  ObjectIndex object{};                       // the object of its first node
  bool has_driven_node = false;               // a corner of an owned element is driven (set at build)
  bool touches_sleeping = false;              // awake, and a node's element has an asleep corner (set at build)
  bool has_never_sleep = false;               // a corner of an owned element may never sleep (set at build)
  bool rests_on_passive = false;              // touches a driven or asleep island (contact selection; sleep test clears)
  bool left_world = false;                    // its collider left the collision world region
  bool changed = false;                       // dissolve and rebuild at the next island update
  std::uint8_t state = STATE_AWAKE;           // STATE_AWAKE, STATE_DRIVEN or STATE_ASLEEP
  std::uint8_t calm_count = 0;                // consecutive calm solves, saturating at 255
  std::uint32_t solver_iterations = 0;        // conjugate-gradient iterations of its last solve (scheduling only)
};

// An ordered pair of island ids, smaller first.
using IslandPair = std::pair<IslandId, IslandId>;

// Every island of the engine with the per-node and per-element lookups.
struct Islands {
  std::vector<Island> islands;                              // sorted by ascending id
  std::vector<std::optional<IslandId>> node_islands;        // per NodeIndex: its island
  std::vector<std::optional<IslandId>> tetrahedron_islands; // per TetrahedronIndex: the owning island
  std::vector<ObjectIndex> node_objects;                    // per NodeIndex: its owner object
  std::vector<NodeIndex> pending;                           // nodes waiting for an island
  std::set<IslandPair> adjacent_pairs;                      // islands with neighbouring nodes
  std::set<IslandPair> resting_pairs;                       // touching islands that are both passive
  std::uint64_t next_id = 1;                                // the id counter
  std::uint64_t older_mark = 1;                             // generation marks of waking
  std::uint64_t newer_mark = 1;

  // The list position of the island with this id, by binary search; none
  // when no live island has it.
  std::optional<std::size_t> position(IslandId id) const;
  Island* find(IslandId id);
  const Island* find(IslandId id) const;

  // The position of a node's island or of an element's owner; none when it
  // has none or the id is no longer live.
  std::optional<std::size_t> node_island(NodeIndex node) const;
  std::optional<std::size_t> tetrahedron_island(TetrahedronIndex tetrahedron) const;

  // Marks the island of this id changed when it is live.
  void mark_changed(IslandId id);
  // Marks the island of a node changed when it has a live one.
  void mark_node_island_changed(NodeIndex node);

  // The positions, ascending, of every island with the same piece and object
  // as the island at `position` (itself included).
  std::vector<std::size_t> piece(std::size_t position) const;

  // Moves the generation marks forward: older takes newer, newer takes the
  // next id to be given.
  void advance_marks();

  // The sleep test of the island at `position` after its system's nodes
  // moved: an island that rests on something (a driven corner, a sleeping
  // neighbour or a passive contact) and may sleep counts as calm when no
  // node moved by √threshold or more; at its second calm solve in a row its
  // nodes fall asleep and it and its neighbours' islands are marked changed.
  // threshold: squared length, (0.001·dt32)².
  void update_sleep(std::size_t position, node::Nodes& nodes, double threshold);

  // Wakes every island of the piece of the island at `position`: clears
  // ASLEEP on their nodes, marks them changed and marks their elements seen.
  void wake_piece(std::size_t position, node::Nodes& nodes, wake::Visited& visited);

  // Wakes the sleeping nodes closer than the wake radius of `start`'s
  // material to `point` (internal length units), flooding from `start` over
  // face neighbours of elements with a corner in range and over glue links
  // (never into driven islands); the islands around every woken node are
  // marked changed. `start` itself is not marked seen.
  void fill_radius(TetrahedronIndex start, const math::Vector3& point, node::Nodes& nodes,
                   std::span<const element::Element> elements, std::span<const material::Material> materials,
                   const wake::Glue& glue, wake::Visited& visited);

  // Wakes every sleeping island older than `older_mark` whose cluster (asleep
  // neighbours and resting contacts) holds no passive island with a driven
  // corner, and marks the islands around its nodes changed.
  void wake_unsupported_clusters(node::Nodes& nodes);
};

}  // namespace vossic::island
