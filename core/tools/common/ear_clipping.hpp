#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/math/vector2.hpp"

namespace vossic::tools::face_reduce::ear_clipping {

// Three indices into the clipped point list, counter-clockwise in the plane.
using Triangle = std::array<std::uint32_t, 3>;

// Half the cyclic sum of x(i)·y(i+1) − y(i)·x(i+1), summed from −0.0:
// positive for a counter-clockwise polygon (y up), −0.0 for an empty list.
double signed_area(std::span<const Vector2> points);

// The quality of the ear at three ring positions: −1 when it is reflex,
// collinear or thinner than a cross product of 1e-12, or when another ring
// entry lies inside it or on its boundary; 1 for the last three entries;
// otherwise the squared ratio of its shortest to its longest edge.
double ear_quality(std::span<const Vector2> points, std::span<const std::uint32_t> ring,
                   std::array<std::size_t, 3> ear);

// Triangulates one simple polygon (its corners in order, either orientation)
// into n − 2 counter-clockwise triangles, clipping ears of quality 0.25 or
// better as the walk meets them and, after two fruitless rounds, the best ear
// seen. None when there are fewer than three points or no valid ear remains;
// the caller then keeps what it had.
std::optional<std::vector<Triangle>> clip_ears(std::span<const Vector2> points);

}  // namespace vossic::tools::face_reduce::ear_clipping
