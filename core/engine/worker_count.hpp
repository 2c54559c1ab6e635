#pragma once

#include <cstddef>

namespace vossic::engine {

// The worker count of a new engine: the number of processors this process may
// run on, at most 16, and 1 when that cannot be determined.
std::size_t default_worker_count();

}  // namespace vossic::engine
