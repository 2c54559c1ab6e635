#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

namespace vossic::tools::triangulate::polygon_loops {

// An edge as (smaller, larger) vertex index; never a vertex with itself.
using EdgeKey = std::array<std::uint32_t, 2>;

// One closed vertex cycle (closing edge implied, no vertex repeated) and the
// root of the component it was found in.
struct Loop {
  std::vector<std::uint32_t> vertices;
  std::uint32_t root = 0;
};

// Union-find parents; a vertex without an entry is its own root. Lookups only.
using ParentMap = std::unordered_map<std::uint32_t, std::uint32_t>;

// The root of `vertex`'s set; points every vertex met on the way at the root.
std::uint32_t find(ParentMap& parents, std::uint32_t vertex);

// The one cycle formed by the edges of one component: it starts at the
// smallest vertex along that vertex's first listed edge and always leaves a
// vertex by its first listed edge other than the one it arrived by. None
// when the walk gets stuck or when the cycle leaves edges of the component
// unused (two cycles touching at a vertex are not a polygon boundary).
std::optional<std::vector<std::uint32_t>> walk(std::span<const EdgeKey> edges);

// The closed loops of a polygon's edges, one per connected component, the
// component of `outer_vertex` first and the others in ascending root order.
// None when there are no edges, a component is not one cycle, or
// `outer_vertex` lies on no edge.
std::optional<std::vector<Loop>> find_loops(std::span<const EdgeKey> edges, std::uint32_t outer_vertex);

}  // namespace vossic::tools::triangulate::polygon_loops
