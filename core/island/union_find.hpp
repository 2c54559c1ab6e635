#pragma once

#include <cstddef>
#include <vector>

namespace vossic::island::union_find {

// Disjoint sets over the members 0..n−1 (island or node positions). Only path
// compression, no ranks: the root a set ends up with depends solely on the
// order of the joins, which keeps every grouping built on it deterministic.
class UnionFind {
 public:
  // Every member starts as its own set.
  explicit UnionFind(std::size_t members);

  std::size_t size() const { return parents_.size(); }

  // The root of x's set; points every member on the way directly at it.
  std::size_t find(std::size_t x);

  // Joins the sets of a and b: the root of a's set becomes a child of the
  // root of b's set. Nothing when a = b or they already share a root.
  void unite(std::size_t a, std::size_t b);

 private:
  std::vector<std::size_t> parents_;
};

}  // namespace vossic::island::union_find
