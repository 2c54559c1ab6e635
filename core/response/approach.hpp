#pragma once

#include <array>
#include <vector>

#include "core/collision/contact.hpp"
#include "core/index/index.hpp"
#include "core/math/vector3.hpp"
#include "core/node/nodes.hpp"
#include "core/response/weighted_nodes.hpp"

namespace vossic::response::approach {

// The motion that a substep's position corrections undo, collected while the
// contacts are pushed out and then removed from the corrected nodes'
// velocities before the solve. A velocity left pointing into a contact would
// carry the node back in at every substep: a resting body would keep a hidden
// velocity into what carries it that only the corrections cancel, and never
// become calm enough to sleep. Removed before the solve, not after it, so the
// contacts still see the solved velocities and keep resting.
class Approaches {
 public:
  // The velocities a projected contact's free corners must not approach,
  // for the first tetrahedron's corners and then the second's: the other
  // tetrahedron's contact-point velocity when that tetrahedron has a passive
  // corner, else the mean of the two contact points' velocities.
  // weighted: the contact's eight weighted nodes.
  static std::array<Vector3, 2> references(const std::array<WeightedNode, 8>& weighted, const node::Nodes& nodes);
  // Records what one free corner of a projected contact must not approach,
  // weighted by the contact volume like the correction itself.
  void add(NodeIndex node, const Vector3& reference, double volume) {
    entries.push_back({node, weighted_reference(reference, volume), volume});
  }
  // What a record holds of its reference: the velocity times the contact
  // volume. Sums of records taken node by node elsewhere add these same
  // products, so that they match remove's to the bit.
  static Vector3 weighted_reference(const Vector3& reference, double volume) { return reference * volume; }

  // For every recorded node with a pending correction, in ascending node
  // order: removes the part of its velocity, relative to the volume-weighted
  // mean of what it pushed against, that points against its correction.
  // Motion along or across the correction stays. Clears the records.
  void remove(node::Nodes& nodes);
  // What remove does to one node, from the sums of its records in recording
  // order: reference = Σ volume × velocity not to approach, weight = Σ volume.
  static void remove_from(NodeIndex node, const Vector3& reference, double weight, node::Nodes& nodes);

 private:
  struct Entry {
    NodeIndex node;
    Vector3 reference;  // the velocity not to approach, times the contact volume
    double weight = 0.0;  // the contact volume
  };
  std::vector<Entry> entries;  // in recording order
  // The entries ordered by node, each node's in recording order; kept, like
  // `entries`, so that an Approaches used at every substep reuses its memory.
  std::vector<Entry> grouped;
  std::vector<std::size_t> next;  // the grouping's counts

  // Fills `grouped`.
  void group_by_node();
};

}  // namespace vossic::response::approach
