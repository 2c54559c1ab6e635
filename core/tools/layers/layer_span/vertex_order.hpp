#pragma once

#include <cstdint>
#include <vector>

namespace vossic::tools::layer_span::vertex_order {

// A fixed pseudo-random permutation of 0 .. n − 1: a Fisher–Yates shuffle
// drawn from a shuffled generator that starts from the same table every
// call, so the same n always gives the same order, on every run. The layer
// tools rank the vertices by it to choose the diagonal of each side quad.
std::vector<std::uint32_t> shuffled_vertex_order(std::uint32_t n);

}  // namespace vossic::tools::layer_span::vertex_order
