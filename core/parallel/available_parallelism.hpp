#pragma once

#include <cstddef>

namespace vossic::parallel {

// The number of processors this process may run on (its CPU affinity), asked
// anew at every call so that a host that narrows the affinity is obeyed at the
// next step. At least 1; 1 when the platform cannot tell.
std::size_t available_parallelism();

}  // namespace vossic::parallel
