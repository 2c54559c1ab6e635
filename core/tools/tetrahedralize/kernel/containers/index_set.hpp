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
  [[gnu::always_inline]] void add(std::uint32_t index) {
    if (index >= flags_.size()) [[unlikely]] cover(index);
    if (flags_[index] == kMember) return;
    flags_[index] = kMember;
    // The members' row keeps its room and counts apart: the vector's own
    // append stayed a call on this path.
    if (size_ == members_.size()) [[unlikely]] grow();
    members_[size_++] = index;
  }
  // Drops every member, and the earlier ones; the flag bytes stay allocated.
  void clear();
  // Starts an empty set whose former members are remembered as earlier
  // ones until the next `clear`.
  void start_again();
  // False for every index beyond the flags.
  bool contains(std::uint32_t index) const { return index < flags_.size() && flags_[index] == kMember; }
  // Whether the index is a member or an earlier member.
  bool held_before(std::uint32_t index) const { return index < flags_.size() && flags_[index] != 0; }

  std::span<const std::uint32_t> members() const { return {members_.data(), size_}; }
  std::size_t size() const { return size_; }
  // The flag bytes (one per index up to the largest ever added; nonzero
  // for members and earlier members).
  std::span<const std::uint8_t> flags() const { return flags_; }

 private:
  // Grows the flags to cover the index.
  void cover(std::uint32_t index);
  // Doubles the members' room.
  void grow();

  static constexpr std::uint8_t kMember = 1;
  static constexpr std::uint8_t kEarlier = 2;

  // The first `size_` entries are the members.
  std::vector<std::uint32_t> members_;
  std::size_t size_ = 0;
  // The members before the last `start_again`.
  std::vector<std::uint32_t> earlier_;
  std::vector<std::uint8_t> flags_;
};

}  // namespace vossic::tools::tetrahedralize::containers::index_set

namespace vossic::tools::tetrahedralize::containers {
using index_set::IndexSet;
}
