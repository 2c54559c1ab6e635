#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/math/vector3.hpp"

namespace vossic::tools::triangulate::touching_loops {

// Whether some vertex ends more than two of the edges: a run that visits a
// vertex twice, or loops of one polygon that meet at a vertex.
bool some_vertex_is_shared(std::span<const std::array<std::uint32_t, 2>> edges);

// A closed run as a loop in run order, repeated consecutive indices (the
// closing pair included) dropped. It may visit a vertex more than once.
std::vector<std::uint32_t> walk_of_run(std::span<const std::uint32_t> run);

// The simple cycles a walk splits into at the vertices it visits again, in
// the walk's direction: a fish whose tail meets its body at one point gives
// the body and the tail.
std::vector<std::vector<std::uint32_t>> simple_cycles(std::span<const std::uint32_t> walk);

// Whether, at some vertex the walks pass more than once, two passes cross
// there instead of touching (seen along `normal`): such walks bound no
// region. Decided with exact orientation signs.
bool passes_cross(std::span<const std::vector<std::uint32_t>> walks, std::span<const Vector3> vertices,
                  const Vector3& normal);

// Whether an edge of the walks joins two vertices that the walks pass more
// than once. The kernel finds an edge from the triangles around either end;
// around a vertex where parts of a region meet it sees only one part.
bool shared_vertices_are_joined(std::span<const std::vector<std::uint32_t>> walks);

}  // namespace vossic::tools::triangulate::touching_loops
