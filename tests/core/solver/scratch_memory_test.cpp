#include "core/solver/scratch_memory.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace vossic::solver::scratch_memory {
namespace {

// A worker's buffer serves a large system, then a small one, then the large
// one grown a little: the growth must not allocate just the new size, or the
// next growth allocates (and faults in) the whole buffer again.
TEST(ScratchMemory, ReusedBuffersKeepGrowingGeometrically) {
  std::vector<int> buffer;
  resize_reused(buffer, 1000);
  resize_reused(buffer, 10);
  resize_reused(buffer, 1001);
  EXPECT_EQ(buffer.size(), 1001u);
  EXPECT_GE(buffer.capacity(), 2000u);

  const std::vector<int> source{4, 5, 6};
  copy_reused(buffer, source);
  EXPECT_EQ(buffer, source);
  EXPECT_GE(buffer.capacity(), 2000u);
}

}  // namespace
}  // namespace vossic::solver::scratch_memory
