#pragma once

#include "core/collision/float_triangle.hpp"

namespace vossic::collision::triangle_intersection {

// Whether two single-precision triangles intersect (interval-overlap test on
// the line where their planes meet, division-free, all in f32). Corner values
// within 1e-6 of the other triangle's (unnormalised) plane count as on it.
// Coplanar or degenerate triangles, and any NaN coordinate, give false: the
// answer only nominates tetrahedron pairs, the overlap test decides contact.
bool triangles_intersect(const FloatTriangle& first, const FloatTriangle& second);

}  // namespace vossic::collision::triangle_intersection
