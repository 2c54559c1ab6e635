#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <utility>

#include "core/error/internal_fault.hpp"
#include "core/parallel/thread_source.hpp"

namespace vossic::parallel::testing {

// A thread source for tests: reports a chosen processor count, refuses to
// start threads past a limit and counts the threads still running, so a test
// can check that none outlives the call that started it.
class CountedThreads final : public ThreadSource {
 public:
  explicit CountedThreads(std::size_t processors,
                          std::size_t start_limit = std::numeric_limits<std::size_t>::max())
      : processors_(processors), start_limit_(start_limit) {}

  std::size_t available_parallelism() const override { return processors_; }

  bool start(ThreadScope& scope, std::function<void()> body) const override {
    if (started_.load() >= start_limit_) return false;
    started_.fetch_add(1);
    running_.fetch_add(1);
    scope.threads().emplace_back([this, body = std::move(body)] {
      body();
      running_.fetch_sub(1);
    });
    return true;
  }

  std::size_t started() const { return started_.load(); }
  std::size_t running() const { return running_.load(); }

 private:
  std::size_t processors_;
  std::size_t start_limit_;
  mutable std::atomic<std::size_t> started_{0};
  mutable std::atomic<std::size_t> running_{0};
};

// The message of the internal fault `call` raises; empty when it raises none.
template <class Call>
std::string fault_message(Call&& call) {
  try {
    std::forward<Call>(call)();
  } catch (const error::InternalFault& fault) {
    return fault.message();
  }
  return {};
}

}  // namespace vossic::parallel::testing
