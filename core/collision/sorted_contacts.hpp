#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

#include "core/collision/contact.hpp"
#include "core/index/tetrahedron_pair.hpp"
#include "core/parallel/worker_pool.hpp"

namespace vossic::collision::sorted_contacts {

// Contacts keyed by tetrahedron pair, ascending without repeats, in two
// parallel vectors: walks that only compare pairs (matching the candidates of
// a pass) read 8 bytes per contact, and walks over the contacts stream
// through contiguous memory instead of chasing tree nodes. A single insertion
// or removal moves every later contact, so contacts come and go in batches:
// one merge, one compaction. Pointers and positions stay valid until the next
// batch.
class SortedContacts {
 public:
  std::size_t size() const { return keys_.size(); }
  bool empty() const { return keys_.empty(); }

  // The pairs, ascending; position k holds the contact contacts()[k].
  std::span<const TetrahedronPair> keys() const { return keys_; }
  std::span<Contact> contacts() { return contacts_; }
  std::span<const Contact> contacts() const { return contacts_; }

  // Position of the first pair not less than `pair` (size() when none).
  std::size_t lower_bound(const TetrahedronPair& pair) const;
  // The contact of `pair`, or null when there is none.
  Contact* find(const TetrahedronPair& pair);
  const Contact* find(const TetrahedronPair& pair) const;
  bool contains(const TetrahedronPair& pair) const { return find(pair) != nullptr; }
  // The contact of a pair that must be held (an internal fault otherwise).
  Contact& at(const TetrahedronPair& pair);
  const Contact& at(const TetrahedronPair& pair) const;

  // What a merge does with an incoming contact whose pair is held already.
  enum class OnRepeat {
    Replace,  // the incoming contact takes its place
    Keep,     // the held contact stays, the incoming one is dropped
  };

  // Adds `incoming[k]` under `keys[k]` for every k; `keys` ascending without
  // repeats (an internal fault otherwise). Alone, one pass from the back, so
  // only the contacts after the first new pair move; with the threads of
  // `pool` each takes a range of the merged list and copies its contacts
  // into a second list, which then takes the first one's place. The result
  // is the same either way.
  void merge(std::span<const TetrahedronPair> keys, std::span<const Contact> incoming, OnRepeat on_repeat,
             parallel::WorkerPool* pool = nullptr);

  // Calls `remove(pair, contact)` for every contact in ascending pair order and
  // drops those it returns true for (it may move the contact elsewhere first),
  // moving each kept contact at most once. Returns how many were dropped.
  template <typename Remove>
  std::size_t erase_if(Remove remove) {
    // The kept contacts between two dropped ones move down together, as one
    // block copy: most are kept, and copying them one by one took several
    // times as long in a large pile.
    std::size_t kept = 0;
    std::size_t run = 0;  // first contact of the kept run not yet moved
    const auto move_run = [&](std::size_t end) {
      if (kept != run) {
        std::move(keys_.begin() + run, keys_.begin() + end, keys_.begin() + kept);
        std::move(contacts_.begin() + run, contacts_.begin() + end, contacts_.begin() + kept);
      }
      kept += end - run;
    };
    for (std::size_t k = 0; k < keys_.size(); ++k) {
      if (!remove(static_cast<const TetrahedronPair&>(keys_[k]), contacts_[k])) continue;
      // Only contacts before k move, so the next ones are still unread.
      move_run(k);
      run = k + 1;
    }
    move_run(keys_.size());
    const std::size_t dropped = keys_.size() - kept;
    keys_.resize(kept);
    contacts_.resize(kept);
    return dropped;
  }

  // Equal when the held pairs and contacts are; the spare lists are memory.
  bool operator==(const SortedContacts& other) const {
    return keys_ == other.keys_ && contacts_ == other.contacts_;
  }

 private:
  // A new pair of a merge: its position in the merged list and among the
  // incoming ones.
  struct Insertion {
    std::size_t merged = 0;
    std::size_t incoming = 0;
  };
  void merge_in_place(std::span<const TetrahedronPair> keys, std::span<const Contact> incoming,
                      std::size_t fresh);
  void merge_in_ranges(std::span<const TetrahedronPair> keys, std::span<const Contact> incoming,
                       std::span<const Insertion> insertions, parallel::WorkerPool& pool);

  std::vector<TetrahedronPair> keys_;
  std::vector<Contact> contacts_;
  // The lists a merge on several threads fills, swapped with the held ones
  // afterwards; kept so that the next such merge does not allocate them.
  std::vector<TetrahedronPair> spare_keys_;
  std::vector<Contact> spare_contacts_;
};

}  // namespace vossic::collision::sorted_contacts

namespace vossic::collision {
using sorted_contacts::SortedContacts;
}
