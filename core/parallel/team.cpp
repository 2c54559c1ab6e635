#include "core/parallel/team.hpp"

#include <utility>

#include "core/parallel/spin_wait.hpp"

namespace vossic::parallel {

void Team::record_fault(std::exception_ptr fault) {
  std::lock_guard lock(fault_mutex_);
  if (!fault_) fault_ = std::move(fault);
}

std::exception_ptr Team::take_fault() {
  std::lock_guard lock(fault_mutex_);
  return std::exchange(fault_, nullptr);
}

void Team::open_pass(std::uint64_t pass) {
  // No member draws between passes: every one drew until its claims ran out
  // before it counted itself done.
  for (TeamCounter& cursor : cursors) cursor.value.store(0, std::memory_order_relaxed);
  generation.value.store(pass + 1, std::memory_order_seq_cst);
  wake_sleepers();
}

void Team::count_done() {
  done.value.fetch_add(1, std::memory_order_seq_cst);
  wake_sleepers();
}

void Team::finish() {
  finished.store(true, std::memory_order_relaxed);
  generation.value.fetch_add(1, std::memory_order_seq_cst);
  wake_sleepers();
}

void Team::wait_at_least(const TeamCounter& counter, std::uint64_t target) {
  if (spin_until([&] { return counter.value.load(std::memory_order_acquire) >= target; })) return;
  // Announce the sleeper before the last look at the counter, and raise the
  // counter before looking for sleepers (both sequentially consistent): either
  // the raiser sees the sleeper and wakes it, or the sleeper sees the raise.
  std::unique_lock lock(sleep_mutex_);
  sleepers_.fetch_add(1, std::memory_order_seq_cst);
  while (counter.value.load(std::memory_order_seq_cst) < target) wake_.wait(lock);
  sleepers_.fetch_sub(1, std::memory_order_relaxed);
}

void Team::wake_sleepers() {
  if (sleepers_.load(std::memory_order_seq_cst) == 0) return;
  // Taking the lock once orders this wake after a sleeper's last look at the
  // counter, so the wake cannot fall between that look and its wait.
  { std::lock_guard lock(sleep_mutex_); }
  wake_.notify_all();
}

}  // namespace vossic::parallel
