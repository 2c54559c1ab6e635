/*
 * Converts affine transforms between the C record, which holds the matrix as nine flat doubles,
 * and the core type, which holds three rows. The two directions use the same index rule, so a
 * round trip gives back the same values.
 */
#include "ffi/math/affine_transform.hpp"

#include <cstddef>

static_assert(sizeof(VossicAffineTransform) == 96 && alignof(VossicAffineTransform) == 8);
static_assert(offsetof(VossicAffineTransform, linear) == 0);
// The nine doubles before it take 9 * 8 = 72 bytes; three more make the 96 above.
static_assert(offsetof(VossicAffineTransform, translation) == 72);

namespace vossic::ffi::math {

AffineTransform to_core(const VossicAffineTransform& transform) {
  AffineTransform core;
  for (int row = 0; row < 3; ++row) {
    core.linear.rows[row] = {transform.linear[3 * row], transform.linear[3 * row + 1],
                             transform.linear[3 * row + 2]};
  }
  core.translation = {transform.translation[0], transform.translation[1], transform.translation[2]};
  return core;
}

VossicAffineTransform to_c(const AffineTransform& transform) {
  VossicAffineTransform record{};
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      // Row 2, column 1 lands in linear[7], since 3 * 2 + 1 = 7.
      record.linear[3 * row + column] = transform.linear.rows[row][column];
    }
  }
  record.translation[0] = transform.translation.x;
  record.translation[1] = transform.translation.y;
  record.translation[2] = transform.translation.z;
  return record;
}

}  // namespace vossic::ffi::math
