#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/tools/tetrahedralize/containers.hpp"

namespace vossic::tools::tetrahedralize::mesh {

// The keys of a set of sorted point tuples filed under their smallest
// number, the others side by side: a point is on a few boundary edges or
// surface faces at most, so a membership test scans one short row of
// adjacent numbers instead of hashing into a large table.
template <std::size_t N>
class SmallestCornerRows {
 public:
  using Key = std::array<std::uint32_t, N>;

  explicit SmallestCornerRows(const IndexTupleMap<N>& set) {
    std::uint32_t largest = 0;
    for (const auto& entry : set.entries()) largest = std::max(largest, entry.key[0]);
    starts_.assign(static_cast<std::size_t>(largest) + 2, 0);
    for (const auto& entry : set.entries()) ++starts_[entry.key[0] + 1];
    for (std::size_t k = 1; k < starts_.size(); ++k) starts_[k] += starts_[k - 1];
    others_.resize(set.size());
    std::vector<std::uint32_t> next(starts_.begin(), starts_.end() - 1);
    for (const auto& entry : set.entries()) others_[next[entry.key[0]]++] = tail(entry.key);
  }

  // Whether the sorted key is in the set.
  bool contains(const Key& key) const {
    if (static_cast<std::size_t>(key[0]) + 1 >= starts_.size()) return false;
    const Tail wanted = tail(key);
    for (std::uint32_t k = starts_[key[0]]; k < starts_[key[0] + 1]; ++k) {
      if (same(others_[k], wanted)) return true;
    }
    return false;
  }

 private:
  using Tail = std::array<std::uint32_t, N - 1>;

  // Number by number: the array's own comparison is a library call that
  // costs more than the two or three numbers it compares.
  static bool same(const Tail& a, const Tail& b) {
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (a[i] != b[i]) return false;
    }
    return true;
  }

  static Tail tail(const Key& key) {
    Tail rest{};
    std::copy(key.begin() + 1, key.end(), rest.begin());
    return rest;
  }

  // Row k spans others_[starts_[k]] to others_[starts_[k + 1]].
  std::vector<std::uint32_t> starts_;
  std::vector<Tail> others_;
};

}  // namespace vossic::tools::tetrahedralize::mesh
