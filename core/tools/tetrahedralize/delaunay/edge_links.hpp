#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace vossic::tools::tetrahedralize::delaunay::insertion {

// The new cells of one insertion meet across the faces through the new
// point, one such face per edge of the cavity's boundary: a small table from
// that edge to the first new cell on it and that cell's face. Open
// addressing with a multiplicative hash over the first slots, as many as
// this insertion needs (the table keeps the room of the largest cavity, but
// a small one stays within a few cache lines); clearing frees only the
// slots in use.
class EdgeLinks {
 public:
  // The new cell on an edge and its face through the edge and the point;
  // cell 0 when the edge is new.
  struct Link {
    std::uint32_t cell = 0;
    std::uint32_t face = 0;
  };

  // Empties the table and makes room for that many edges.
  void reset(std::size_t edges) {
    for (const std::uint32_t slot : used_) slots_[slot] = Slot{};
    used_.clear();
    std::size_t size = 64;
    while (size < 2 * edges) size *= 2;
    if (size > slots_.size()) slots_.assign(size, Slot{});
    mask_ = size - 1;
  }

  // The cell already on the edge with its face, or cell 0 after recording
  // `cell` and `face` for it.
  Link find_or_record(std::uint32_t a, std::uint32_t b, std::uint32_t cell, std::uint32_t face) {
    const std::uint64_t key = a < b ? (std::uint64_t{a} << 32 | b) : (std::uint64_t{b} << 32 | a);
    std::size_t slot = static_cast<std::size_t>((key * 0x9e3779b97f4a7c15ull) >> 40) & mask_;
    while (slots_[slot].link.cell != 0) {
      if (slots_[slot].key == key) return slots_[slot].link;
      slot = (slot + 1) & mask_;
    }
    slots_[slot] = Slot{key, {cell, face}};
    used_.push_back(static_cast<std::uint32_t>(slot));
    return {};
  }

 private:
  struct Slot {
    std::uint64_t key = 0;
    Link link;
  };
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> used_;
  std::size_t mask_ = 0;
};

}  // namespace vossic::tools::tetrahedralize::delaunay::insertion
