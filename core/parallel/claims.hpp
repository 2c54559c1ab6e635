#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>

namespace vossic::parallel {

// Chunks are handed out in tickets of this many consecutive chunks.
inline constexpr std::size_t chunks_per_ticket = 4;

// Tickets needed to cover `chunks` chunks.
constexpr std::uint64_t tickets_for(std::size_t chunks) {
  return (static_cast<std::uint64_t>(chunks) + chunks_per_ticket - 1) / chunks_per_ticket;
}

// One team member's view of the chunks of one pass: yields chunk indices,
// drawing a ticket of four chunks from the team's shared counter whenever the
// current ticket is used up. The ticket counter is never reset; a pass's
// tickets start at `base`, so every member must draw until its claims are
// exhausted or the tickets of later passes would shift. Without a team the
// claims are the plain range 0..chunks-1 in ascending order.
class Claims {
 public:
  // The whole range 0..chunks-1 for a member working alone.
  static Claims range(std::size_t chunks) { return Claims(nullptr, 0, chunks, chunks); }
  // Tickets drawn from `claim`, the pass's first ticket being number `base`.
  Claims(std::atomic<std::uint64_t>& claim, std::uint64_t base, std::size_t chunks)
      : Claims(&claim, base, chunks, 0) {}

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
  Claims(std::atomic<std::uint64_t>* claim, std::uint64_t base, std::size_t chunks, std::size_t end)
      : claim_(claim), base_(base), chunks_(chunks), end_(end) {}

  std::atomic<std::uint64_t>* claim_;  // absent for a plain range
  std::uint64_t base_;                 // ticket number of the pass's first ticket
  std::size_t chunks_;                 // chunks in the pass
  std::size_t next_ = 0;               // next chunk of the current ticket
  std::size_t end_;                    // one past the current ticket's last chunk
  bool exhausted_ = false;
};

static_assert(std::input_iterator<Claims::Iterator>);

}  // namespace vossic::parallel
