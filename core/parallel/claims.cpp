#include "core/parallel/claims.hpp"

#include <algorithm>

namespace vossic::parallel {

std::optional<std::size_t> Claims::next() {
  if (next_ < end_) return next_++;
  if (exhausted_) return std::nullopt;
  if (claim_ == nullptr) {
    exhausted_ = true;
    return std::nullopt;
  }
  // A ticket before the base can only follow a broken pass; treat it like one
  // past the end rather than let 4·t wrap around into range.
  const std::uint64_t ticket = claim_->fetch_add(1, std::memory_order_relaxed) - base_;
  if (ticket >= tickets_for(chunks_)) {
    exhausted_ = true;
    return std::nullopt;
  }
  const std::size_t start = static_cast<std::size_t>(ticket) * chunks_per_ticket;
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
