#pragma once

#include <cstdint>

namespace vossic::index {

// The id of an island: drawn from a counter that starts at 1 and only grows,
// so an id is never given twice and 0 never names an island.
using IslandId = std::uint64_t;

}  // namespace vossic::index

namespace vossic {
using index::IslandId;
}
