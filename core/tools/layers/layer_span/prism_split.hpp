#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/tools/layers/layer_span/fan_walk.hpp"

namespace vossic::tools::layer_span::prism_split {

using Tetrahedron = std::array<std::uint32_t, 4>;

// The six result vertices of one face's prism: slots 0..2 hold the face's
// corners 0..2 in the first block of result positions, slots 3..5 the same
// corners in the second block; a flipped corner has its two entries
// exchanged.
using CornerSlots = std::array<std::uint32_t, 6>;

// One sign per face edge, +1 or −1; flag i belongs to the edge from corner
// i to corner (i + 1) mod 3 and says which diagonal splits the side quad
// over it: +1 along (second-block copy of corner i, first-block copy of
// corner i + 1), −1 along (second-block copy of corner i + 1, first-block
// copy of corner i).
using EdgeFlags = std::array<std::int8_t, 3>;

// The vertex count n of a layer of `position_count` positions, whose two
// copies get the result indices 0 .. 2n − 1 (which must fit 32 bits).
std::uint32_t layer_vertex_count(std::size_t position_count);

// The three tetrahedra of one prism, its side quads split as the flags say.
// Flags that are all equal would ask for a cyclic split; the vertex order
// never produces them, so they are an internal fault.
std::array<Tetrahedron, 3> prism_tetrahedrons(const CornerSlots& slots, const EdgeFlags& flags);

// Three tetrahedra per face, in face order, between the first block of n
// result vertices and the second. fans: the walked fan list of each of the
// n vertices. order: a permutation of 0 .. n − 1; each quad is split at the
// end of its edge that comes later in it, so two prisms that share a quad
// split it along the same diagonal.
std::vector<Tetrahedron> split_prisms(std::span<const fan_walk::Triangle> triangles,
                                      std::span<const fan_walk::FanList> fans, std::uint32_t n,
                                      std::span<const std::uint32_t> order);

}  // namespace vossic::tools::layer_span::prism_split
