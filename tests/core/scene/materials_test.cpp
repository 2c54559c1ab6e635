/*
 * Tests how a material choice expands to one index per tetrahedron. uniform repeats its index as
 * often as resolve asks, while per_tetrahedron yields its list only if the length equals the count
 * given to resolve. A mismatch is reported by resolve, not when the choice is built.
 */
#include "core/scene/materials.hpp"

#include <gtest/gtest.h>

namespace vossic::scene::materials {
namespace {

TEST(TetrahedronMaterials, OneMaterialForEveryTetrahedron) {
  const Result<std::vector<MaterialIndex>> resolved =
      TetrahedronMaterials::uniform(MaterialIndex(3)).resolve(5);
  ASSERT_TRUE(resolved.has_value());
  EXPECT_EQ(*resolved, std::vector<MaterialIndex>(5, MaterialIndex(3)));
}

TEST(TetrahedronMaterials, ListIsCopiedWhenItsLengthMatches) {
  const std::vector<MaterialIndex> list = {MaterialIndex(2), MaterialIndex(0), MaterialIndex(7)};
  const Result<std::vector<MaterialIndex>> resolved = TetrahedronMaterials::per_tetrahedron(list).resolve(3);
  ASSERT_TRUE(resolved.has_value());
  EXPECT_EQ(*resolved, list);
}

TEST(TetrahedronMaterials, ListOfAnotherLengthIsRefused) {
  const std::vector<MaterialIndex> four(4, MaterialIndex(0));
  // One count below and one above the four entries: a long list is not cut short and a short one
  // is not padded.
  for (std::size_t count : {std::size_t{3}, std::size_t{5}}) {
    const Result<std::vector<MaterialIndex>> resolved = TetrahedronMaterials::per_tetrahedron(four).resolve(count);
    ASSERT_FALSE(resolved.has_value());
    EXPECT_EQ(resolved.error().kind(), ErrorKind::LengthMismatch);
  }
}

}  // namespace
}  // namespace vossic::scene::materials
