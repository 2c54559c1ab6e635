#include "core/parallel/team.hpp"

#include <utility>

namespace vossic::parallel {

void Team::record_fault(std::exception_ptr fault) {
  std::lock_guard lock(fault_mutex_);
  if (!fault_) fault_ = std::move(fault);
}

std::exception_ptr Team::take_fault() {
  std::lock_guard lock(fault_mutex_);
  return std::exchange(fault_, nullptr);
}

namespace team_detail {

TeamCrew::TeamCrew(std::size_t helpers)
    : gates_(std::make_unique<StartGate[]>(helpers)), gate_count_(helpers) {
  scope_.reserve(helpers);
}

TeamCrew::~TeamCrew() {
  // Helpers still at their gate leave at once; a formed team's helpers see the
  // finished flag at the next generation.
  for (std::size_t i = 0; i < gate_count_; ++i) gates_[i].close();
  if (team_) {
    team_->finished.store(true, std::memory_order_relaxed);
    team_->generation.value.fetch_add(1, std::memory_order_release);
  }
  scope_.join_all();
}

Team* TeamCrew::open() {
  if (scope_.size() == 0) return nullptr;
  team_.emplace();
  team_->members = scope_.size() + 1;
  for (std::size_t i = 0; i < scope_.size(); ++i) {
    error::ensure(gates_[i].send(), "a started helper waits at its gate");
  }
  return &*team_;
}

}  // namespace team_detail

}  // namespace vossic::parallel
