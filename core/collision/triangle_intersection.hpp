#pragma once

#include "core/collision/float_triangle.hpp"

namespace vossic::collision::triangle_intersection {

// Whether two single-precision triangles intersect (interval-overlap test on
// the line where their planes meet, division-free, all in f32). Corner values
// within 1e-6 of the other triangle's (unnormalised) plane count as on it.
// Coplanar or degenerate triangles, and any NaN coordinate, give false: the
// answer only nominates tetrahedron pairs, the overlap test decides contact.
bool triangles_intersect(const FloatTriangle& first, const FloatTriangle& second);

// The plane of a triangle as the test uses it: the unnormalised normal
// (c1 − c0) × (c2 − c0) and its dot product with c0, both in f32.
struct TrianglePlane {
  FloatPoint normal;
  float offset;
};
TrianglePlane plane_of(const FloatTriangle& triangle);

// The same test with both planes given (as plane_of computes them), for
// callers that test each triangle against many others; the answer is the
// one above, bit for bit.
bool triangles_intersect(const FloatTriangle& first, const TrianglePlane& first_plane, const FloatTriangle& second,
                         const TrianglePlane& second_plane);

}  // namespace vossic::collision::triangle_intersection
