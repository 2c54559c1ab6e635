#include "core/tools/kernels/planar_triangulation/bad_triangle_queue.hpp"

#include <algorithm>
#include <cmath>

#include "core/error/internal_fault.hpp"

namespace vossic::tools::planar_triangulation::refinement {
namespace {

constexpr double kSqrtTwo = 1.4142135623730951;
// Keys >= 1 fill the buckets below this one downwards, keys < 1 this one
// upwards.
constexpr std::uint32_t kMiddle = BadTriangleQueue::bucket_count / 2;

}  // namespace

std::uint32_t BadTriangleQueue::bucket_of(double key) {
  if (std::isinf(key)) return 0;
  if (key <= 0.0 || 1.0 / key == INFINITY) return bucket_count - 1;
  double x = key >= 1.0 ? key : 1.0 / key;
  // e = the binary exponent of x, found by repeated squaring of 1/2 so that
  // huge exponents take few steps; afterwards x lies in (1, 2].
  std::uint32_t exponent = 0;
  while (x > 2.0) {
    std::uint32_t step = 1;
    double factor = 0.5;
    while (x * factor * factor > 1.0) {
      factor = factor * factor;
      step = 2 * step;
    }
    exponent += step;
    x = x * factor;
  }
  const std::uint32_t half_steps = 2 * exponent + (x > kSqrtTwo ? 1 : 0);
  if (key >= 1.0) return half_steps >= kMiddle ? 0 : kMiddle - 1 - half_steps;
  return std::min(kMiddle + half_steps, bucket_count - 1);
}

void BadTriangleQueue::push(std::uint32_t triangle, std::uint64_t serial, double key) {
  const std::uint32_t bucket = bucket_of(key);
  error::ensure(bucket < bucket_count, "bad-triangle bucket outside the queue");
  buckets_[bucket].push({key, triangle, serial});
  highest_ = std::max(highest_, bucket);
  error::ensure(count_ < 0xFFFF'FFFFu, "the bad-triangle queue is full");
  ++count_;
}

BadTriangle BadTriangleQueue::take() {
  error::ensure(count_ > 0, "took from an empty bad-triangle queue");
  while (buckets_[highest_].empty()) {
    error::ensure(highest_ > 0, "the bad-triangle count disagrees with its buckets");
    --highest_;
  }
  --count_;
  return buckets_[highest_].take();
}

}  // namespace vossic::tools::planar_triangulation::refinement
