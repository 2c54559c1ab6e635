#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "core/tools/mesh_verification/islands.hpp"
#include "core/tools/mesh_verification/mesh_issue.hpp"
#include "core/tools/mesh_verification/surface.hpp"

namespace vossic::tools::mesh_verification::self_intersection {

// Pairs of islands (smaller first) whose faces and edges cross each other.
using IslandPairs = std::set<std::array<std::uint32_t, 2>>;

// Per face, its distinct unique vertices, ascending.
std::vector<std::vector<std::uint32_t>> face_unique_vertices(const Surface& surface);

// Every (face, unique edge) whose boxes overlap (touching counts), ascending.
std::vector<std::pair<std::uint32_t, std::uint32_t>> overlapping_pairs(const Surface& surface);

// Every geometric edge that passes through a face it does not touch at a
// corner (through the outer loop, not through a hole) is a crossing. Reported
// as SelfIntersection when `report_all` or when edge and face share an
// island; otherwise the island pair is returned instead (empty when
// `report_all`).
IslandPairs self_intersection_issues(const Surface& surface, const Islands& islands, bool report_all,
                                     MeshIssues& issues);

}  // namespace vossic::tools::mesh_verification::self_intersection
