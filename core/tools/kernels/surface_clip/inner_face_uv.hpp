#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/math/vector2.hpp"
#include "core/tools/common/shuffled_generator.hpp"

namespace vossic::tools::surface_clip {

// The pseudo-random source that rotates and shifts the UVs of inner faces.
// It starts from fixed values on every clip call, so the UVs depend only on
// which faces receive triangles and in what order.
class InnerFaceUv {
 public:
  // 2^-32: a 32-bit draw as a fraction in [0, 1).
  static constexpr double draw_scale = 0x1p-32;

  // The table holds the first 32 values of the congruence started at 1; state
  // and last draw are both its 33rd value.
  InnerFaceUv();

  // One draw of the shuffled congruence.
  std::uint32_t draw_single();

  // end - start pairs (none when end <= start), each two draws scaled into
  // [0, 1).
  std::vector<Vector2> draw(std::size_t start, std::size_t end);

  const ShuffledGenerator& generator() const { return generator_; }

 private:
  ShuffledGenerator generator_;
};

}  // namespace vossic::tools::surface_clip
