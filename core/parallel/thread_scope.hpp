#pragma once

#include <cstddef>
#include <thread>
#include <vector>

namespace vossic::parallel {

// The threads started for one call. Every thread is joined before the scope
// ends, on every exit path, so no thread outlives the call that started it.
class ThreadScope {
 public:
  ThreadScope() = default;
  ThreadScope(const ThreadScope&) = delete;
  ThreadScope& operator=(const ThreadScope&) = delete;
  ~ThreadScope() { join_all(); }

  // Room for `count` threads, so that adding one never reallocates.
  void reserve(std::size_t count) { threads_.reserve(count); }
  std::vector<std::thread>& threads() { return threads_; }
  std::size_t size() const { return threads_.size(); }

  // Joins every thread still running, in start order.
  void join_all() {
    for (std::thread& thread : threads_) {
      if (thread.joinable()) thread.join();
    }
  }

 private:
  std::vector<std::thread> threads_;
};

}  // namespace vossic::parallel
