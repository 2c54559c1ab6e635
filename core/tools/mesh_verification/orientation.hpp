#pragma once

#include "core/tools/mesh_verification/islands.hpp"
#include "core/tools/mesh_verification/mesh_issue.hpp"
#include "core/tools/mesh_verification/self_intersection.hpp"
#include "core/tools/mesh_verification/surface.hpp"
#include "core/tools/common/shuffled_generator.hpp"

namespace vossic::tools::mesh_verification::orientation {

// The ray generator of the containment test in the state every verification
// starts from: the table holds the first 32 values of the congruence from 1,
// the 33rd is both state and selector. A fixed start makes every run cast the
// same rays.
ShuffledGenerator initial_ray_generator();

// Whether a closed island's normals point inward: at its vertex farthest from
// its centroid, the face normals on the edge most nearly perpendicular to the
// radius there point back toward the centroid.
bool has_inward_normals(const Surface& surface, const Island& island);

// For a closed surface without other issues: inward islands that cross
// another island; islands nested (by containment of most of their vertices)
// in an innermost container facing the same way; and the list of outermost
// islands that face inward. Island pairs that cross are never tested for
// containment.
void orientation_issues(const Surface& surface, const Islands& islands,
                        const self_intersection::IslandPairs& crossing_islands, ShuffledGenerator& rays,
                        MeshIssues& issues);

}  // namespace vossic::tools::mesh_verification::orientation
