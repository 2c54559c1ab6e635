#pragma once

#include <array>
#include <cstdint>

namespace vossic::collision {

// A point of the single-precision collision geometry: x, y, z as f32. Collision
// surfaces are kept in single precision to halve their memory and bandwidth;
// the engine's positions stay f64.
using FloatPoint = std::array<float, 3>;

// A triangle of three single-precision corners, in its own corner order.
using FloatTriangle = std::array<FloatPoint, 3>;

// The three vertex indices of a triangle of a collision surface.
using TriangleVertexIndices = std::array<std::uint32_t, 3>;

}  // namespace vossic::collision
