#pragma once

#include <cstddef>
#include <functional>

#include "core/parallel/thread_scope.hpp"

namespace vossic::parallel {

// Where the worker queue and the solver team get their threads from: the count
// of processors they may use and a way to start a thread that may be refused.
// The library uses SystemThreads; tests substitute sources that report other
// processor counts or refuse to start threads.
class ThreadSource {
 public:
  virtual ~ThreadSource() = default;
  // Processors the process may run on now; at least 1.
  virtual std::size_t available_parallelism() const = 0;
  // Starts `body` on a new thread added to `scope` with the platform's default
  // settings; false (and no thread) when the platform refuses.
  virtual bool start(ThreadScope& scope, std::function<void()> body) const = 0;
};

// The platform's threads and the process's CPU affinity.
class SystemThreads final : public ThreadSource {
 public:
  std::size_t available_parallelism() const override;
  bool start(ThreadScope& scope, std::function<void()> body) const override;
};

}  // namespace vossic::parallel
