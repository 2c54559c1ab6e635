#include "core/tools/tetrahedralize/containers/index_set.hpp"

namespace vossic::tools::tetrahedralize::containers::index_set {

void IndexSet::add(std::uint32_t index) {
  const std::size_t needed = static_cast<std::size_t>(index) + 1;
  if (flags_.size() < needed) flags_.resize(needed, 0);
  if (flags_[index] != 0) return;
  flags_[index] = 1;
  members_.push_back(index);
}

void IndexSet::clear() {
  for (const std::uint32_t member : members_) flags_[member] = 0;
  members_.clear();
}

}  // namespace vossic::tools::tetrahedralize::containers::index_set
