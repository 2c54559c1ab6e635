/*
 * Disjoint sets kept as parent links, where a member that is its own parent is the root.
 */
#include "core/island/union_find.hpp"

#include "core/error/internal_fault.hpp"

namespace vossic::island::union_find {

UnionFind::UnionFind(std::size_t members) : parents_(members) {
  for (std::size_t i = 0; i < members; ++i) parents_[i] = i;
}

std::size_t UnionFind::find(std::size_t x) {
  error::ensure(x < parents_.size(), "a union-find member is in range");
  std::size_t root = x;
  while (parents_[root] != root) root = parents_[root];
  // The second pass hangs the whole path directly under the root, which shortens later searches.
  while (parents_[x] != root) {
    const std::size_t next = parents_[x];
    parents_[x] = root;
    x = next;
  }
  return root;
}

void UnionFind::unite(std::size_t a, std::size_t b) {
  if (a == b) return;
  const std::size_t root_a = find(a);
  const std::size_t root_b = find(b);
  // The second argument's root survives: uniting single members 0 and 3 makes 3 the root, so a
  // root need not be the lowest member.
  if (root_a != root_b) parents_[root_a] = root_b;
}

}  // namespace vossic::island::union_find
