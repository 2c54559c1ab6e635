/*
 * Checks how a corner word packs a tetrahedron index into its low 29 bits, a face number into bits
 * 29 and 30 and a mark into bit 31, and that the accessors read the same fields back.
 */
#include "core/tools/common/corner_flags.hpp"

#include <gtest/gtest.h>

namespace vossic::tools::corner_flags {
namespace {

TEST(CornerFlags, WordsHaveTheirBitLayout) {
  EXPECT_EQ(plain(TetrahedronIndex(7)), 7u);
  EXPECT_EQ(inner_face(TetrahedronIndex(5), 2), 0xC000'0005u);
  EXPECT_EQ(inner_face(TetrahedronIndex(0x1FFF'FFFF), 3), 0xFFFF'FFFFu);
  EXPECT_EQ(cap(TetrahedronIndex(9)), 0x8000'0009u);
}

TEST(CornerFlags, FieldsReadBack) {
  const CornerFlags word = inner_face(TetrahedronIndex(123456), 1);
  EXPECT_EQ(tetrahedron(word), TetrahedronIndex(123456));
  EXPECT_EQ(face(word), 1u);
  EXPECT_TRUE(is_marked(word));
  EXPECT_FALSE(is_marked(plain(TetrahedronIndex(123456))));
  EXPECT_EQ(face(cap(TetrahedronIndex(3))), 0u);
}

}  // namespace
}  // namespace vossic::tools::corner_flags
