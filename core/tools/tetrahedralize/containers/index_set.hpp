#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vossic::tools::tetrahedralize::containers::index_set {

// A set of small indices that remembers its members in the order they were
// added. Membership is one flag byte per index; clearing touches only the
// members, so one set serves many rounds of a pass cheaply.
class IndexSet {
 public:
  // Adds the index (the flags grow to cover it); a member stays as it is.
  // Inline: the Delaunay cavity growth adds a few hundred cells per point.
  void add(std::uint32_t index) {
    if (index >= flags_.size()) [[unlikely]] cover(index);
    if (flags_[index] != 0) return;
    flags_[index] = 1;
    members_.push_back(index);
  }
  // Drops every member; the flag bytes stay allocated.
  void clear();
  // False for every index beyond the flags.
  bool contains(std::uint32_t index) const { return index < flags_.size() && flags_[index] != 0; }

  std::span<const std::uint32_t> members() const { return members_; }
  std::size_t size() const { return members_.size(); }
  // The flag bytes (one per index up to the largest ever added).
  std::span<const std::uint8_t> flags() const { return flags_; }

 private:
  // Grows the flags to cover the index.
  void cover(std::uint32_t index);

  std::vector<std::uint32_t> members_;
  std::vector<std::uint8_t> flags_;
};

}  // namespace vossic::tools::tetrahedralize::containers::index_set

namespace vossic::tools::tetrahedralize::containers {
using index_set::IndexSet;
}
