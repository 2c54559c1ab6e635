#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

#include "core/collision/contact.hpp"
#include "core/index/tetrahedron_pair.hpp"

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
  // repeats (an internal fault otherwise). One pass from the back, so only the
  // contacts after the first new pair move.
  void merge(std::span<const TetrahedronPair> keys, std::span<const Contact> incoming, OnRepeat on_repeat);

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

  bool operator==(const SortedContacts&) const = default;

 private:
  std::vector<TetrahedronPair> keys_;
  std::vector<Contact> contacts_;
};

}  // namespace vossic::collision::sorted_contacts

namespace vossic::collision {
using sorted_contacts::SortedContacts;
}
