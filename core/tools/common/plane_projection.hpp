#pragma once

#include <span>
#include <vector>

#include "core/math/vector2.hpp"
#include "core/math/vector3.hpp"

namespace vossic::tools::face_reduce {

// Projects a planar polygon onto the coordinate plane across the dominant axis
// of its Newell vector N (z when |N.z| beats both others, else y when
// |N.x| < |N.y|, else x), mirrored so that the polygon turns counter-clockwise
// seen from the side N points to (−0.0 counts as non-negative).
std::vector<Vector2> project_to_plane(std::span<const Vector3> points);

}  // namespace vossic::tools::face_reduce
