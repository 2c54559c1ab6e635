/*
 * Keeps the ordered set and the node map in step: whatever adds or takes out an entry does so in
 * both.
 */
#include "core/fracture/candidate_queue.hpp"

#include "core/error/internal_fault.hpp"

namespace vossic::fracture::candidate_queue {

void CandidateQueue::insert(NodeIndex node, double separation) {
  // emplace leaves an existing key untouched, so without this the map would keep the old
  // separation while the set gained a second candidate.
  remove(node);
  queued_separations_.emplace(node, separation);
  queue_.insert(Candidate{separation, node});
}

void CandidateQueue::remove(NodeIndex node) {
  const auto entry = queued_separations_.find(node);
  if (entry == queued_separations_.end()) return;
  // The set orders by separation before node, so the lookup needs the stored separation.
  const std::size_t erased = queue_.erase(Candidate{entry->second, node});
  queued_separations_.erase(entry);
  error::ensure(erased == 1, "a queued node has its candidate");
}

std::optional<Candidate> CandidateQueue::take_greatest() {
  if (queue_.empty()) return std::nullopt;
  const auto last = std::prev(queue_.end());
  const Candidate greatest = *last;
  queue_.erase(last);
  queued_separations_.erase(greatest.node);
  return greatest;
}

std::optional<double> CandidateQueue::queued_separation(NodeIndex node) const {
  const auto entry = queued_separations_.find(node);
  if (entry == queued_separations_.end()) return std::nullopt;
  return entry->second;
}

}  // namespace vossic::fracture::candidate_queue
