#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <utility>

namespace vossic::parallel {

// Chunks are handed out in tickets of this many consecutive chunks.
inline constexpr std::size_t chunks_per_ticket = 4;

// Tickets needed to cover `chunks` chunks.
constexpr std::uint64_t tickets_for(std::size_t chunks) {
  return (static_cast<std::uint64_t>(chunks) + chunks_per_ticket - 1) / chunks_per_ticket;
}

// A counter alone on its own 128-byte line (two cache lines, because adjacent
// line prefetching pairs them), so that the threads using one counter do not
// slow those using another.
struct alignas(128) TeamCounter {
  std::atomic<std::uint64_t> value{0};
};

// One team member's view of the chunks of one pass. The pass's tickets (four
// consecutive chunks each) are split into one contiguous home range per
// member, each with a cursor of its own: a member draws its own range first,
// in ascending order, and then helps the others in member order. A member
// thus works the same rows in every pass of a solve while nobody is held up,
// keeping those rows in its own cache, and its draws touch only its own
// cursor's line until it runs out of work. The cursors are zeroed before each
// pass opens. Without a team the claims are the plain range 0..chunks-1 in
// ascending order.
class Claims {
 public:
  // The whole range 0..chunks-1 for a member working alone.
  static Claims range(std::size_t chunks) { return Claims({}, 0, chunks, chunks); }
  // Member `member`'s claims, one cursor per member.
  Claims(std::span<TeamCounter> cursors, std::size_t member, std::size_t chunks)
      : Claims(cursors, member, chunks, 0) {
    aim_at_owner();
  }
  // Exactly member `member`'s home range of `members` in ascending order, and
  // nothing else: for work that must be done by the owner of its rows.
  static Claims home(std::size_t members, std::size_t member, std::size_t chunks);
  // The chunks [first, end) of member `member`'s home range of `members`.
  static std::pair<std::size_t, std::size_t> home_range(std::size_t members, std::size_t member, std::size_t chunks);

  // The next chunk index, or none once the pass has no chunk left for us.
  std::optional<std::size_t> next();
  // Skips up to n chunks as n calls of next() would; returns how many of the n
  // could not be skipped because the claims ran out.
  std::size_t advance_by(std::size_t n);
  // The chunk after skipping n chunks, as n + 1 calls of next() would give.
  std::optional<std::size_t> nth(std::size_t n);
  // True once a draw found the pass empty.
  bool exhausted() const { return exhausted_; }

  // Lets a member job write `for (std::size_t chunk : claims)`.
  class Iterator {
   public:
    using value_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    Iterator() = default;
    explicit Iterator(Claims& claims) : claims_(&claims), current_(claims.next()) {}
    std::size_t operator*() const { return *current_; }
    Iterator& operator++() {
      current_ = claims_->next();
      return *this;
    }
    void operator++(int) { ++*this; }
    bool operator==(std::default_sentinel_t) const { return !current_.has_value(); }

   private:
    Claims* claims_ = nullptr;
    std::optional<std::size_t> current_;
  };
  Iterator begin() { return Iterator(*this); }
  std::default_sentinel_t end() { return {}; }

 private:
  Claims(std::span<TeamCounter> cursors, std::size_t member, std::size_t chunks, std::size_t end)
      : cursors_(cursors), member_(member), chunks_(chunks), end_(end) {}

  // Draws the next ticket from the cursors, own range first.
  std::optional<std::uint64_t> draw_ticket();
  // Sets the home range of the member drawn from next, (member + visited) in
  // member order; kept while draws there succeed, so a draw divides nothing.
  void aim_at_owner();

  std::span<TeamCounter> cursors_;  // empty for a plain range
  std::size_t member_;              // whose home range is drawn first
  std::size_t visited_ = 0;         // home ranges found empty so far, own range first
  std::uint64_t owner_first_ = 0;   // first ticket of the home range drawn from next
  std::uint64_t owner_size_ = 0;    // its tickets
  std::size_t chunks_;              // chunks in the pass
  std::size_t next_ = 0;            // next chunk of the current ticket
  std::size_t end_;                 // one past the current ticket's last chunk
  bool exhausted_ = false;
};

static_assert(std::input_iterator<Claims::Iterator>);

}  // namespace vossic::parallel
