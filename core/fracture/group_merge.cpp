/*
 * Computes connected sets of an object's tetrahedra with union-find and gives the members of such
 * a set one split key. Two passes build the sets, first along face links with equal keys, then
 * around driven nodes; a later pass picks the key of each set and the last one stores it. The
 * bookkeeping uses positions in the object's tetrahedron list, which element_at turns into element
 * indices.
 */
#include "core/fracture/group_merge.hpp"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "core/error/internal_fault.hpp"
#include "core/island/union_find.hpp"

namespace vossic::fracture::group_merge {

void merge_split_groups(const object::Object& object, std::span<element::Element> elements,
                        const node::Nodes& nodes) {
  const std::vector<TetrahedronIndex>& tetrahedra = object.tetrahedra;
  const std::size_t count = tetrahedra.size();
  // Binary search, which is why the list must be ascending; a tetrahedron of another object gives
  // none and is skipped by the callers.
  auto local_position = [&](TetrahedronIndex t) -> std::optional<std::size_t> {
    const auto found = std::lower_bound(tetrahedra.begin(), tetrahedra.end(), t);
    if (found == tetrahedra.end() || *found != t) return std::nullopt;
    return static_cast<std::size_t>(found - tetrahedra.begin());
  };
  auto element_at = [&](std::size_t position) -> element::Element& {
    const std::size_t t = tetrahedra[position].as_size();
    error::ensure(t < elements.size(), "an object's element exists");
    return elements[t];
  };

  island::union_find::UnionFind sets(count);
  std::vector<bool> face_joined(count, false);
  std::vector<bool> around_driven(count, false);

  for (std::size_t i = 0; i < count; ++i) {
    const element::Element& element = element_at(i);
    for (const std::optional<TetrahedronIndex>& link : element.face_neighbours) {
      if (!link) continue;
      const std::optional<std::size_t> j = local_position(*link);
      if (!j || element_at(*j).split_key != element.split_key) continue;
      if (*j != i) sets.unite(i, *j);
      // Marks only i; the neighbour is marked when its own link back is visited.
      face_joined[i] = true;
    }
  }

  for (NodeIndex node : object.nodes) {
    error::ensure(node.as_size() < nodes.size(), "a node index lies inside the node arrays");
    if (!nodes.has(node, node::DRIVEN)) continue;
    std::optional<std::size_t> first;
    for (TetrahedronIndex t : nodes.incident_tetrahedra[node.as_size()]) {
      const std::optional<std::size_t> position = local_position(t);
      if (!position) continue;
      if (first) {
        sets.unite(*first, *position);
      } else {
        first = position;
      }
      around_driven[*position] = true;
    }
  }

  // All keys are read before any is written: the best key of a set comes from
  // the keys as they were.
  std::vector<std::optional<std::size_t>> roots(count);
  std::map<std::size_t, std::optional<std::int64_t>> largest_face_joined_key;
  for (std::size_t i = 0; i < count; ++i) {
    if (!face_joined[i] && !around_driven[i]) continue;
    const std::size_t root = sets.find(i);
    roots[i] = root;
    std::optional<std::int64_t>& best = largest_face_joined_key[root];
    // Members joined only through a driven node do not compete: with face-joined keys 3 and 7 and
    // another member's key 9, the set gets 7.
    if (face_joined[i]) {
      const std::int64_t key = element_at(i).split_key;
      if (!best || key > *best) best = key;
    }
  }
  std::map<std::size_t, std::int64_t> set_key;
  for (const auto& [root, best] : largest_face_joined_key) {
    // best is empty when the set was formed around driven nodes alone; the root is itself a
    // position in the list, so its key can be read directly.
    set_key[root] = best ? *best : element_at(root).split_key;
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (roots[i]) element_at(i).split_key = set_key.at(*roots[i]);
  }
}

}  // namespace vossic::fracture::group_merge
