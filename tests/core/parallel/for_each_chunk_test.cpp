#include "core/parallel/for_each_chunk.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <stdexcept>
#include <vector>

#include "core/error/internal_fault.hpp"

namespace vossic::parallel {
namespace {

struct Case {
  std::size_t workers;
  std::size_t count;
  std::size_t chunk;
};

// Every item is visited exactly once, by a range no longer than a chunk, for
// worker counts above and below the chunk count and ragged last chunks.
TEST(ForEachChunk, CoversEveryItemOnceInRangesOfAtMostAChunk) {
  const Case cases[] = {{1, 10, 3}, {4, 10, 3}, {8, 1000, 7}, {3, 5, 100}, {4, 6, 0}, {0, 9, 2}, {8, 0, 4}};
  for (const Case& c : cases) {
    std::vector<int> visits(c.count, 0);
    WorkerPool pool(c.workers);
    // A pool that can run only one thread here (a one-processor machine or
    // affinity mask) hands the whole range over in one call.
    const std::size_t chunks = c.chunk == 0 ? c.count : (c.count + c.chunk - 1) / c.chunk;
    const bool ranged = c.chunk > 0 && pool.threads_for(chunks) > 1;
    for_each_chunk(&pool, c.count, c.chunk, [&](std::size_t begin, std::size_t end) {
      ASSERT_LE(begin, end);
      ASSERT_LE(end, c.count);
      if (ranged) {
        ASSERT_LE(end - begin, c.chunk);
      }
      for (std::size_t i = begin; i < end; ++i) visits[i] += 1;
    });
    for (std::size_t i = 0; i < c.count; ++i) {
      EXPECT_EQ(visits[i], 1) << "workers " << c.workers << " count " << c.count << " item " << i;
    }
  }
}

TEST(ForEachChunk, AFaultInARangeIsRaisedToTheCaller) {
  WorkerPool pool(4);
  EXPECT_THROW(for_each_chunk(&pool, 100, 10,
                              [](std::size_t begin, std::size_t end) {
                                if (begin <= 50 && 50 < end) error::fault("a range failed");
                              }),
               error::InternalFault);
}

}  // namespace
}  // namespace vossic::parallel
