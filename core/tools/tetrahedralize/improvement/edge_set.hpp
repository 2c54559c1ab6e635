#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/tools/tetrahedralize/kernel/containers/index_hasher.hpp"
#include "core/tools/tetrahedralize/kernel/mesh/mesh.hpp"

namespace vossic::tools::tetrahedralize::improvement::edge_set {

// The edges a sweep has tried. Each key lives in its slot, so a lookup
// reads one array where the index tuple map reads its index and then its
// entries: two cache misses per edge in a sweep over a hundred thousand
// edges. Nothing iterates the set, so it keeps no order.
class EdgeSet {
 public:
  EdgeSet() : slots_(kInitialSlots, kEmpty) {}

  // Room for this many edges without growing: a sweep that visits every
  // element tries about as many edges as there are elements.
  void reserve(std::size_t edges) {
    std::size_t size = slots_.size();
    while (size < 2 * edges) size *= 2;
    if (size > slots_.size()) rehash(size);
  }

  // Adds the edge (a, b); true when it was there already.
  bool insert(PointIndex a, PointIndex b) {
    // Plus one: no edge becomes the free slot's zero.
    const std::uint64_t key = ((std::uint64_t{a} << 32) | b) + 1;
    std::size_t slot = home(key);
    while (slots_[slot] != kEmpty) {
      if (slots_[slot] == key) return true;
      slot = (slot + 1) & (slots_.size() - 1);
    }
    if (2 * (count_ + 1) > slots_.size()) {
      rehash(2 * slots_.size());
      slot = home(key);
      while (slots_[slot] != kEmpty) slot = (slot + 1) & (slots_.size() - 1);
    }
    slots_[slot] = key;
    ++count_;
    return false;
  }

 private:
  static constexpr std::size_t kInitialSlots = 64;
  static constexpr std::uint64_t kEmpty = 0;

  std::size_t home(std::uint64_t key) const {
    return static_cast<std::size_t>(containers::IndexHasher::mix(key)) & (slots_.size() - 1);
  }

  void rehash(std::size_t size) {
    std::vector<std::uint64_t> old(size, kEmpty);
    old.swap(slots_);
    for (const std::uint64_t key : old) {
      if (key == kEmpty) continue;
      std::size_t slot = home(key);
      while (slots_[slot] != kEmpty) slot = (slot + 1) & (slots_.size() - 1);
      slots_[slot] = key;
    }
  }

  // A power of two, at most half of them in use.
  std::vector<std::uint64_t> slots_;
  std::size_t count_ = 0;
};

}  // namespace vossic::tools::tetrahedralize::improvement::edge_set
