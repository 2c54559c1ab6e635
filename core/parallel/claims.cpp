/*
 * Splits a pass's tickets among the members and hands them out as single chunk indices. next()
 * uses up the current ticket before draw_ticket() touches a shared cursor again. A cursor counts
 * tickets from the start of its owner's range, so it must be zero when a pass begins.
 */
#include "core/parallel/claims.hpp"

#include <algorithm>

namespace vossic::parallel {

namespace {

// The tickets [first, end) of member `member`'s home range of `members`.
std::pair<std::uint64_t, std::uint64_t> home_tickets(std::size_t members, std::size_t member, std::size_t chunks) {
  const std::uint64_t tickets = tickets_for(chunks);
  // Neighbouring members share the same rounded bound, so ranges neither overlap nor leave gaps:
  // 10 chunks make 3 tickets, split between two members as [0, 1) and [1, 3).
  return {tickets * member / members, tickets * (member + 1) / members};
}

}  // namespace

Claims Claims::home(std::size_t members, std::size_t member, std::size_t chunks) {
  const auto [first, end] = home_range(members, member, chunks);
  // Without cursors draw_ticket() finds nothing, so next() ends after the home range's last chunk.
  Claims claims({}, member, chunks, end);
  claims.next_ = first;
  return claims;
}

std::pair<std::size_t, std::size_t> Claims::home_range(std::size_t members, std::size_t member, std::size_t chunks) {
  const auto [first, end] = home_tickets(members, member, chunks);
  // The last ticket may be partial, hence the cap: tickets [1, 3) of 10 chunks become chunks [4,
  // 10).
  return {std::min(chunks, static_cast<std::size_t>(first) * chunks_per_ticket),
          std::min(chunks, static_cast<std::size_t>(end) * chunks_per_ticket)};
}

void Claims::aim_at_owner() {
  const std::size_t members = cursors_.size();
  if (visited_ >= members) return;
  const auto [first, end] = home_tickets(members, (member_ + visited_) % members, chunks_);
  owner_first_ = first;
  owner_size_ = end - first;
}

std::optional<std::uint64_t> Claims::draw_ticket() {
  for (; visited_ < cursors_.size(); ++visited_, aim_at_owner()) {
    TeamCounter& cursor = cursors_[(member_ + visited_) % cursors_.size()];
    // A look before the draw keeps members that ran out from writing to the
    // lines of cursors that are spent already.
    if (cursor.value.load(std::memory_order_relaxed) >= owner_size_) continue;
    // Several members may pass the look above and race for the last ticket, so the drawn number is
    // checked again.
    const std::uint64_t drawn = cursor.value.fetch_add(1, std::memory_order_relaxed);
    if (drawn < owner_size_) return owner_first_ + drawn;
  }
  return std::nullopt;
}

std::optional<std::size_t> Claims::next() {
  if (next_ < end_) return next_++;
  if (exhausted_) return std::nullopt;
  const std::optional<std::uint64_t> ticket = draw_ticket();
  if (!ticket) {
    exhausted_ = true;
    return std::nullopt;
  }
  const std::size_t start = static_cast<std::size_t>(*ticket) * chunks_per_ticket;
  next_ = start + 1;
  end_ = std::min(chunks_, start + chunks_per_ticket);
  return start;
}

std::size_t Claims::advance_by(std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (!next()) return n - i;
  }
  return 0;
}

std::optional<std::size_t> Claims::nth(std::size_t n) {
  if (advance_by(n) != 0) return std::nullopt;
  return next();
}

}  // namespace vossic::parallel
