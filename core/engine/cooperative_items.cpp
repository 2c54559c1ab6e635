#include <algorithm>
#include <cstdint>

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
// A cooperative item whose work is below the largest one's divided by this
// leaves the team.
constexpr std::size_t kLesserWorkDivisor = 2;

}  // namespace

std::vector<bool> cooperative_items(std::span<const ItemSize> items, std::size_t worker_count) {
  std::size_t remaining = 0;
  for (const ItemSize& item : items) remaining += item.cost;
  std::vector<bool> cooperative(items.size(), false);
  std::size_t largest_work = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    remaining -= items[i].cost;
    cooperative[i] = worker_count >= 2 && items[i].nodes >= kCooperativeNodes && items[i].contacts >= 1 &&
                     remaining < kRemainingFactor * items[i].cost;
    // Unknown work counts as the largest: such a system's islands have just
    // been rebuilt, mostly because something new touches them.
    if (cooperative[i]) largest_work = std::max(largest_work, items[i].work == 0 ? SIZE_MAX : items[i].work);
  }
  // The team speeds a solve up by well under its size: a system of much less
  // work than the largest finishes sooner on a thread of its own beside the
  // team than waiting for its turn with the team.
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (cooperative[i] && items[i].work != 0 && items[i].work < largest_work / kLesserWorkDivisor) {
      cooperative[i] = false;
    }
  }
  return cooperative;
}

std::size_t team_threads(std::span<const ItemSize> items, const std::vector<bool>& cooperative, std::size_t threads) {
  std::size_t largest = 1;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!cooperative[i]) continue;
    largest = std::max(largest, solver::preconditioned_conjugate_gradient::team_members_for(items[i].nodes));
  }
  return std::min(largest, threads);
}

}  // namespace vossic::engine
