#include "core/scene/glue_region.hpp"

namespace vossic::scene::glue_pairing {

bool ConvexRegion::contains(const Vector3& point) const {
  for (const Plane& plane : planes) {
    const double side = plane.normal.dot(point) + plane.offset;
    // Written as "not ≤" so that a NaN side counts as outside.
    if (!(side <= 0.0)) return false;
  }
  return true;
}

}  // namespace vossic::scene::glue_pairing
