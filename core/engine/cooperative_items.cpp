#include "core/engine/system.hpp"
#include "core/solver/preconditioned_conjugate_gradient.hpp"

namespace vossic::engine {

namespace {

// A smaller system gets no team of two in the conjugate gradient: solving it
// alone on the calling thread would leave the other workers idle, so it goes
// on the worker queue with the rest.
constexpr std::size_t kCooperativeNodes = solver::preconditioned_conjugate_gradient::smallest_team_rows;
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
