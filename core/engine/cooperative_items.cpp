#include "core/engine/system.hpp"

namespace vossic::engine {

namespace {

// Below this many nodes the team costs more than it saves.
constexpr std::size_t kCooperativeNodes = 61;
// A system is worth the whole team only when the work left after it is below
// this multiple of its own.
constexpr std::size_t kRemainingFactor = 4;

}  // namespace

std::vector<bool> cooperative_items(std::span<const ItemSize> items, std::size_t worker_count) {
  std::size_t remaining = 0;
  for (const ItemSize& item : items) remaining += item.cost;
  std::vector<bool> cooperative(items.size(), false);
  for (std::size_t i = 0; i < items.size(); ++i) {
    remaining -= items[i].cost;
    cooperative[i] = worker_count >= 2 && items[i].nodes >= kCooperativeNodes && items[i].contacts >= 1 &&
                     remaining < kRemainingFactor * items[i].cost;
  }
  return cooperative;
}

}  // namespace vossic::engine
