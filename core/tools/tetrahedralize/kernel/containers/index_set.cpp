/*
 * Resets flags by walking the recorded member lists rather than the whole flag array, so the cost
 * follows the members held, not the largest index.
 */
#include "core/tools/tetrahedralize/kernel/containers/index_set.hpp"

namespace vossic::tools::tetrahedralize::containers::index_set {

void IndexSet::cover(std::uint32_t index) { flags_.resize(static_cast<std::size_t>(index) + 1, 0); }

void IndexSet::grow() { members_.resize(members_.empty() ? 64 : 2 * members_.size()); }

void IndexSet::clear() {
  for (const std::uint32_t member : members()) flags_[member] = 0;
  for (const std::uint32_t member : earlier_) flags_[member] = 0;
  size_ = 0;
  earlier_.clear();
}

void IndexSet::start_again() {
  // Old flags go first: an index in both lists would otherwise lose its new `kEarlier` mark.
  for (const std::uint32_t member : earlier_) flags_[member] = 0;
  earlier_.assign(members_.begin(), members_.begin() + static_cast<std::ptrdiff_t>(size_));
  for (const std::uint32_t member : earlier_) flags_[member] = kEarlier;
  size_ = 0;
}

}  // namespace vossic::tools::tetrahedralize::containers::index_set
