#pragma once

#include <cstdint>
#include <span>

#include "core/math/vector3.hpp"

namespace vossic::tools::mesh_verification::loop_plane {

// The length of v, also when its squared components underflow to 0: then it
// is measured on v scaled by 2^563 and scaled back, so a tiny but non-zero
// vector keeps a length (and a direction).
double rescued_length(const Vector3& v);

// The best-fit plane of one polygon loop.
struct LoopPlane {
  // Unit Newell normal (right-handed about the loop's order); (0, 0, 1) when
  // the loop is degenerate.
  Vector3 normal{0.0, 0.0, 1.0};
  // The mean of the loop's points.
  Vector3 centre;
  // −(normal · centre): normal · p + offset is p's signed distance.
  double offset = 0.0;
  // The axis of the normal's largest component (0 x, 1 y, 2 z; ties go to the
  // later axis): dropping it projects the loop without folding it.
  std::uint8_t dominant_axis = 2;
  // The Newell normal had length zero (collinear, coincident or cancelling
  // points).
  bool degenerate = false;

  // points: the loop's corner positions in order (at least one).
  static LoopPlane of(std::span<const Vector3> points);
};

}  // namespace vossic::tools::mesh_verification::loop_plane

namespace vossic::tools::mesh_verification {
using loop_plane::LoopPlane;
}
