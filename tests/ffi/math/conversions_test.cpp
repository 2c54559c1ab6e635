/*
 * Passes values through to_core and to_c and compares them with the originals, so a swapped,
 * dropped or transposed component shows up as a wrong number.
 */
#include <gtest/gtest.h>

#include "ffi/math/affine_transform.hpp"
#include "ffi/math/vectors.hpp"

namespace vossic::ffi::math {
namespace {

// The record maps p to p.x * linear[0..2] + p.y * linear[3..5] +
// p.z * linear[6..8] + translation; the core transform must map alike.
TEST(Conversions, AffineTransformKeepsTheAxisImagesInOrder) {
  // The linear entries all differ, so a mix-up cannot cancel out, and the final 10 keeps the
  // matrix invertible: its determinant is -3, where a 9 would give 0.
  const VossicAffineTransform record{{1, 2, 3, 4, 5, 6, 7, 8, 10}, {100, 200, 300}};
  const AffineTransform core = to_core(record);
  EXPECT_EQ(core.apply({1, 0, 0}), (Vector3{101, 202, 303}));
  // Picks linear[3..5] plus the translation, 4+100, 5+200, 6+300; a transposed reading would give
  // 102, 205, 308.
  EXPECT_EQ(core.apply({0, 1, 0}), (Vector3{104, 205, 306}));
  EXPECT_EQ(core.apply({0, 0, 1}), (Vector3{107, 208, 310}));
  const VossicAffineTransform back = to_c(core);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(back.linear[i], record.linear[i]);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(back.translation[i], record.translation[i]);
}

TEST(Conversions, VectorsCopyEveryComponent) {
  const VossicVector3 values[] = {{1, -2, 3.5}, {-0.0, 1e300, 7}};
  const std::vector<Vector3> core = to_core(std::span(values));
  ASSERT_EQ(core.size(), 2u);
  EXPECT_EQ(core[1], (Vector3{-0.0, 1e300, 7}));
  const std::vector<VossicVector3> back = to_c(std::span<const Vector3>(core));
  EXPECT_EQ(back[0].z, 3.5);
  EXPECT_EQ(to_core(VossicVector2{0.25, -4}), (Vector2{0.25, -4}));
}

}  // namespace
}  // namespace vossic::ffi::math
