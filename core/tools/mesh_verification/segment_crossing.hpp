#pragma once

#include <cstdint>

#include "core/math/vector3.hpp"
#include "core/tools/mesh_verification/surface.hpp"

namespace vossic::tools::mesh_verification::segment_crossing {

// Whether the segment from a to b meets the plane of loop `loop` at a point
// (ends included) that the loop winds around, seen along the plane's
// dominant axis. A segment parallel to the plane never crosses it.
bool segment_crosses_face(const Vector3& a, const Vector3& b, const Surface& surface, std::uint64_t loop);

// Whether the segment crosses the face: through its outer loop and through
// none of its holes.
bool segment_crosses_face_with_holes(const Vector3& a, const Vector3& b, const Surface& surface,
                                     const surface::Face& face);

}  // namespace vossic::tools::mesh_verification::segment_crossing
