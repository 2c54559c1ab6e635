#pragma once

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/error/internal_fault.hpp"
#include "core/tools/tetrahedralize/kernel/containers/index_hasher.hpp"

namespace vossic::tools::tetrahedralize::containers {

// The value of a map that only records keys (a set with insertion order).
struct NoValue {
  constexpr bool operator==(const NoValue&) const = default;
};

// A map from a tuple of N point numbers to a value that keeps its entries in
// insertion order. The hash index answers lookups only; everything that
// iterates reads `entries()`, so results never depend on hashing. Keys are
// stored exactly as given: callers sort the numbers of an unordered edge or
// face themselves. Entries are never removed one by one, so positions stay.
template <std::size_t N, typename V = NoValue>
class IndexTupleMap {
 public:
  using Key = std::array<std::uint32_t, N>;
  struct Entry {
    Key key;
    V value;
  };

  IndexTupleMap() : slots_(kInitialSlots, kEmptySlot) {}

  // Appends a new key at the end; a present key keeps its place and gets the
  // new value. Returns the previous value when the key was present.
  std::optional<V> insert(const Key& key, V value) {
    const std::size_t slot = find_slot(key);
    if (slots_[slot] != kEmptySlot) {
      V& stored = entries_[position_in(slot)].value;
      std::optional<V> previous(std::move(stored));
      stored = std::move(value);
      return previous;
    }
    append(slot, key, std::move(value));
    return std::nullopt;
  }

  // For maps without values: true when the key was already present.
  bool insert(const Key& key)
    requires std::same_as<V, NoValue>
  {
    return insert(key, NoValue{}).has_value();
  }

  const V* get(const Key& key) const {
    if (entries_.empty()) return nullptr;
    const std::size_t slot = find_slot(key);
    return slots_[slot] == kEmptySlot ? nullptr : &entries_[position_in(slot)].value;
  }

  V* get_mut(const Key& key) {
    if (entries_.empty()) return nullptr;
    const std::size_t slot = find_slot(key);
    return slots_[slot] == kEmptySlot ? nullptr : &entries_[position_in(slot)].value;
  }

  // The value for change and whether it was created now; `make` runs only
  // for a missing key.
  template <typename Make>
  std::pair<V*, bool> get_or_insert_with(const Key& key, Make&& make) {
    std::size_t slot = find_slot(key);
    if (slots_[slot] != kEmptySlot) return {&entries_[position_in(slot)].value, false};
    append(slot, key, make());
    return {&entries_.back().value, true};
  }

  bool contains_key(const Key& key) const { return get(key) != nullptr; }

  const std::vector<Entry>& entries() const { return entries_; }
  // For changing values in entry order; the keys must stay as they are.
  std::vector<Entry>& entries() { return entries_; }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

  // Empties the map and keeps the room of both the entries and the index.
  // A map with few keys in a large index frees only their slots, newest
  // first: every probe chain was laid over older keys only (also after a
  // rehash, which refiles in insertion order), so it stays intact.
  void clear() {
    if (entries_.size() * kSparseClearRatio < slots_.size()) {
      for (std::size_t position = entries_.size(); position-- > 0;) {
        slots_[find_slot(entries_[position].key)] = kEmptySlot;
      }
    } else {
      std::fill(slots_.begin(), slots_.end(), kEmptySlot);
    }
    entries_.clear();
  }

 private:
  // Room for 16 keys at creation, at most half the slots in use.
  static constexpr std::size_t kInitialSlots = 32;
  // A slot holds the entry's position plus one; 0 marks a free slot.
  static constexpr std::uint32_t kEmptySlot = 0;
  // Below one key per this many slots, clearing frees slots one by one.
  static constexpr std::size_t kSparseClearRatio = 8;

  std::size_t position_in(std::size_t slot) const {
    const std::size_t position = slots_[slot] - 1;
    error::ensure(position < entries_.size(), "an index tuple map's index points beyond its entries");
    return position;
  }

  // The slot that holds the key, or the free slot where it would go
  // (linear probing; the table is never more than half full).
  std::size_t find_slot(const Key& key) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = static_cast<std::size_t>(IndexHasher::hash(key)) & mask;
    while (slots_[slot] != kEmptySlot && !same_key(entries_[position_in(slot)].key, key)) slot = (slot + 1) & mask;
    return slot;
  }

  // Number by number: the array's own comparison calls memcmp, a library
  // call that costs more than the few numbers it compares.
  static bool same_key(const Key& a, const Key& b) {
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (a[i] != b[i]) return false;
    }
    return true;
  }

  void append(std::size_t slot, const Key& key, V value) {
    if (2 * (entries_.size() + 1) > slots_.size()) {
      grow();
      slot = find_slot(key);
    }
    entries_.push_back(Entry{key, std::move(value)});
    slots_[slot] = static_cast<std::uint32_t>(entries_.size());
  }

  void grow() {
    slots_.assign(slots_.size() * 2, kEmptySlot);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t position = 0; position < entries_.size(); ++position) {
      std::size_t slot = static_cast<std::size_t>(IndexHasher::hash(entries_[position].key)) & mask;
      while (slots_[slot] != kEmptySlot) slot = (slot + 1) & mask;
      slots_[slot] = static_cast<std::uint32_t>(position + 1);
    }
  }

  std::vector<Entry> entries_;
  std::vector<std::uint32_t> slots_;
};

}  // namespace vossic::tools::tetrahedralize::containers
