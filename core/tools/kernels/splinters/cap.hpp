#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/math/vector3.hpp"
#include "core/tools/kernels/splinters/piece_clipper.hpp"

namespace vossic::tools::splinters::cap {

using piece_clipper::CapTriangle;
using piece_clipper::ClosingEdge;
// A constrained edge of the cap outline: two working vertex indices.
using Segment = std::pair<std::uint32_t, std::uint32_t>;

// End points within 1e-6 (strictly) of an earlier representative take its
// index; edges whose ends then coincide, and repeats of an unordered pair,
// are dropped. The first occurrence keeps its direction and cap flag.
std::vector<ClosingEdge> deduplicated_edges(std::span<const ClosingEdge> edges, std::span<const Vector3> vertices);

// The edges chained into loops and open chains, in the order the chains were
// started. A closed loop loses every corner that sits between two cap-flagged
// edges on a straight line (while it keeps at least four corners); an open
// chain yields its edges as they are.
std::vector<Segment> cap_segments(std::span<const ClosingEdge> edges, std::span<const Vector3> vertices);

// The triangles, over working vertex indices, that fill the opening the
// closing edges of one plane cut enclose (even-odd), counter-clockwise seen
// from the side `normal` points to. None when nothing is left after merging,
// when all ends coincide or when the planar kernel refuses the outline; the
// list may also be empty.
std::optional<std::vector<CapTriangle>> cap_triangles(std::span<const ClosingEdge> edges,
                                                      std::span<const Vector3> vertices, const Vector3& normal);

}  // namespace vossic::tools::splinters::cap
