/*
 * Settles one atomic word once, from waiting to either sent or closed; whichever exchange comes
 * first decides what receive() returns.
 */
#include "core/parallel/start_gate.hpp"

namespace vossic::parallel {

bool StartGate::send() {
  std::uint32_t expected = waiting;
  // Release pairs with the acquire loads in receive(), so a receiver sees what was written before
  // sending.
  const bool delivered = state_.compare_exchange_strong(expected, sent, std::memory_order_release);
  state_.notify_all();
  return delivered;
}

void StartGate::close() {
  std::uint32_t expected = waiting;
  state_.compare_exchange_strong(expected, closed, std::memory_order_release);
  state_.notify_all();
}

bool StartGate::receive() {
  std::uint32_t state = state_.load(std::memory_order_acquire);
  while (state == waiting) {
    state_.wait(waiting, std::memory_order_acquire);
    state = state_.load(std::memory_order_acquire);
  }
  return state == sent;
}

}  // namespace vossic::parallel
