/*
 * Pins down which member becomes the root when sets are joined, not just that they are joined,
 * since find exposes that root to callers.
 */
#include "core/island/union_find.hpp"

#include <gtest/gtest.h>

#include "core/error/internal_fault.hpp"

namespace vossic::island::union_find {
namespace {

TEST(UnionFind, EveryMemberStartsAlone) {
  UnionFind sets(4);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(sets.find(i), i);
}

TEST(UnionFind, TheFirstRootBecomesAChildOfTheSecond) {
  UnionFind sets(5);
  sets.unite(0, 1);
  EXPECT_EQ(sets.find(0), 1u);
  sets.unite(3, 2);
  EXPECT_EQ(sets.find(3), 2u);
  sets.unite(1, 3);  // root 1 goes under root 2
  for (std::size_t i : {0, 1, 2, 3}) EXPECT_EQ(sets.find(i), 2u);
  EXPECT_EQ(sets.find(4), 4u);
  sets.unite(4, 4);
  EXPECT_EQ(sets.find(4), 4u);
}

TEST(UnionFind, UnitingMembersOfOneSetChangesNothing) {
  UnionFind sets(3);
  sets.unite(0, 1);
  // Both members already have root 1, so the swapped arguments must not make 0 the root.
  sets.unite(1, 0);
  EXPECT_EQ(sets.find(0), 1u);
  EXPECT_EQ(sets.find(1), 1u);
}

TEST(UnionFind, AMemberOutOfRangeIsAFault) {
  UnionFind sets(2);
  // Two members have indices 0 and 1, so 2 is the first invalid one.
  EXPECT_THROW(sets.find(2), error::InternalFault);
}

}  // namespace
}  // namespace vossic::island::union_find
