#pragma once

// The C vector records and their core counterparts, which share their layout
// field for field.

#include <span>
#include <vector>

#include "core/math/vector2.hpp"
#include "core/math/vector3.hpp"
#include "vossic.h"

namespace vossic::ffi::math {

constexpr Vector2 to_core(const VossicVector2& v) { return {v.x, v.y}; }
constexpr Vector3 to_core(const VossicVector3& v) { return {v.x, v.y, v.z}; }
constexpr VossicVector2 to_c(const Vector2& v) { return {v.x, v.y}; }
constexpr VossicVector3 to_c(const Vector3& v) { return {v.x, v.y, v.z}; }

// Element-by-element copies into new arrays.
std::vector<Vector2> to_core(std::span<const VossicVector2> values);
std::vector<Vector3> to_core(std::span<const VossicVector3> values);
std::vector<VossicVector3> to_c(std::span<const Vector3> values);

}  // namespace vossic::ffi::math
