/*
 * Pins the layout of the C vector records and converts whole arrays of them to and from core
 * vectors, one element at a time through the inline overloads in the header.
 */
#include "ffi/math/vectors.hpp"

#include <cstddef>

namespace vossic::ffi::math {

static_assert(sizeof(VossicVector2) == 16 && alignof(VossicVector2) == 8);
static_assert(offsetof(VossicVector2, x) == 0 && offsetof(VossicVector2, y) == 8);
static_assert(sizeof(VossicVector3) == 24 && alignof(VossicVector3) == 8);
static_assert(offsetof(VossicVector3, x) == 0 && offsetof(VossicVector3, y) == 8 &&
              offsetof(VossicVector3, z) == 16);
// Compares sizes but not field order; the conversions below go field by field, so they do not rely
// on the order.
static_assert(sizeof(Vector2) == sizeof(VossicVector2) && sizeof(Vector3) == sizeof(VossicVector3));

std::vector<Vector2> to_core(std::span<const VossicVector2> values) {
  std::vector<Vector2> converted;
  converted.reserve(values.size());
  // The argument type selects the single-vector overload here, not this function again. An empty
  // span gives an empty vector.
  for (const VossicVector2& value : values) converted.push_back(to_core(value));
  return converted;
}

std::vector<Vector3> to_core(std::span<const VossicVector3> values) {
  std::vector<Vector3> converted;
  converted.reserve(values.size());
  for (const VossicVector3& value : values) converted.push_back(to_core(value));
  return converted;
}

std::vector<VossicVector3> to_c(std::span<const Vector3> values) {
  std::vector<VossicVector3> converted;
  converted.reserve(values.size());
  for (const Vector3& value : values) converted.push_back(to_c(value));
  return converted;
}

}  // namespace vossic::ffi::math
