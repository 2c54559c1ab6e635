/*
 * Holds the index set's two less frequent operations, growing the flags and emptying the set.
 */
#include "core/tools/tetrahedralize/containers/index_set.hpp"

namespace vossic::tools::tetrahedralize::containers::index_set {

void IndexSet::cover(std::uint32_t index) { flags_.resize(static_cast<std::size_t>(index) + 1, 0); }

void IndexSet::clear() {
  // Flags go first, while the list still names them.
  for (const std::uint32_t member : members_) flags_[member] = 0;
  members_.clear();
}

}  // namespace vossic::tools::tetrahedralize::containers::index_set
