#include "core/tools/common/clip_corner.hpp"

#include <algorithm>

namespace vossic::tools::surface_clip {

namespace {

// Three separately rounded operations: the build forbids contracting them
// into a fused multiply-add, so cut points come out with the same bits on
// every machine.
double lerp_unfused(double a, double b, double t) {
  const double difference = b - a;
  const double scaled = difference * t;
  return scaled + a;
}

Vector3 lerp_unfused(const Vector3& a, const Vector3& b, double t) {
  return {lerp_unfused(a.x, b.x, t), lerp_unfused(a.y, b.y, t), lerp_unfused(a.z, b.z, t)};
}

}  // namespace

ClipCorner ClipCorner::interpolate(const ClipCorner& a, const ClipCorner& b, double t) {
  ClipCorner result;
  const std::size_t channels = std::min(a.uvs.size(), b.uvs.size());
  result.uvs.reserve(channels);
  for (std::size_t c = 0; c < channels; ++c) {
    result.uvs.push_back({lerp_unfused(a.uvs[c].x, b.uvs[c].x, t), lerp_unfused(a.uvs[c].y, b.uvs[c].y, t)});
  }
  result.position = lerp_unfused(a.position, b.position, t);
  result.normal = lerp_unfused(a.normal, b.normal, t);
  for (std::size_t i = 0; i < 4; ++i) result.colour[i] = lerp_unfused(a.colour[i], b.colour[i], t);
  result.source = VertexSource::cut_point(result.position);
  return result;
}

}  // namespace vossic::tools::surface_clip
