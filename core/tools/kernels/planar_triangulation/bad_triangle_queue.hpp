#pragma once

#include <vector>
#include <cstdint>

#include "core/tools/kernels/planar_triangulation/fifo_queue.hpp"

namespace vossic::tools::planar_triangulation::refinement {

struct BadTriangle {
  double key = 0.0;             // squared length of the shortest edge when found bad
  std::uint32_t triangle = 0;
  std::uint64_t serial = 0;     // the triangle's serial: its slot may hold a newer one when taken
};

// Bad triangles ordered by shortest edge without sorting: the bucket comes
// from the key's binary exponent in half-power-of-two steps, shorter edges in
// higher buckets; the highest non-empty bucket is served first, each bucket
// first in first out.
class BadTriangleQueue {
 public:
  static constexpr std::uint32_t bucket_count = 4096;

  // The bucket of a key: 0 for infinite keys, 4095 for keys <= 0 or too
  // small to invert, otherwise by the key's magnitude around 1 (bucket 2047
  // holds [1, sqrt 2]).
  static std::uint32_t bucket_of(double key);

  void push(std::uint32_t triangle, std::uint64_t serial, double key);
  // The front entry of the highest non-empty bucket, removed. Not empty.
  BadTriangle take();

  std::uint32_t count() const { return count_; }

  // Keeps one entry of each run of entries that `stale` answers true for
  // (within a bucket, one after the other). The run is taken one entry
  // after another with nothing done in between, so one entry does what the
  // run did; what a stale entry names must stay stale.
  template <typename Stale>
  void shorten_stale_runs(Stale&& stale) {
    count_ = 0;
    for (auto& bucket : buckets_) {
      bool after_stale = false;
      bucket.drop_if([&](const BadTriangle& entry) {
        const bool is_stale = stale(entry);
        const bool drop = is_stale && after_stale;
        after_stale = is_stale;
        return drop;
      });
      count_ += static_cast<std::uint32_t>(bucket.size());
    }
  }

 private:
  // On the heap: the buckets are too many to sit in a stack frame.
  std::vector<FifoQueue<BadTriangle>> buckets_ = std::vector<FifoQueue<BadTriangle>>(bucket_count);
  std::uint32_t highest_ = 0;  // no bucket above it holds an entry
  std::uint32_t count_ = 0;
};

}  // namespace vossic::tools::planar_triangulation::refinement
