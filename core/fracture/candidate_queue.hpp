#pragma once

#include <compare>
#include <map>
#include <optional>
#include <set>

#include "core/index/index.hpp"
#include "core/math/total_order.hpp"

namespace vossic::fracture::candidate_queue {

// A node waiting to be split, with the separation it was queued under.
struct Candidate {
  double separation = 0.0;  // the node's separation when it was queued (force units)
  NodeIndex node;           // the node to split

  // Separations compare by the IEEE 754 total order (−0.0 below +0.0, NaNs at
  // fixed ends), so the queue order never depends on how NaN or signed zeros
  // compare; ties go by node index.
  friend std::strong_ordering operator<=>(const Candidate& a, const Candidate& b) {
    const std::strong_ordering by_separation = math::total_order_compare(a.separation, b.separation);
    if (by_separation != std::strong_ordering::equal) return by_separation;
    return a.node <=> b.node;
  }
  friend bool operator==(const Candidate& a, const Candidate& b) {
    return (a <=> b) == std::strong_ordering::equal;
  }
};

// The nodes waiting to be split, greatest separation first; among equal
// separations the larger node index comes first. Every node is queued at most
// once: `queued_separations` remembers the separation under which it waits, so
// its candidate can be found again when it is re-evaluated or taken out.
class CandidateQueue {
 public:
  // Queues the node under `separation`, replacing an earlier entry of it.
  void insert(NodeIndex node, double separation);
  // Takes the node out of the queue; nothing when it is not queued.
  void remove(NodeIndex node);
  // Takes out and returns the greatest candidate; none when the queue is empty.
  std::optional<Candidate> take_greatest();

  bool empty() const { return queue_.empty(); }
  std::size_t size() const { return queue_.size(); }
  // The separation under which the node waits; none when it is not queued.
  std::optional<double> queued_separation(NodeIndex node) const;
  // The candidates in ascending order (for inspection).
  const std::set<Candidate>& candidates() const { return queue_; }

 private:
  std::set<Candidate> queue_;
  std::map<NodeIndex, double> queued_separations_;
};

}  // namespace vossic::fracture::candidate_queue
