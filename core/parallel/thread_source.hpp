#pragma once

#include <cstddef>
#include <functional>
#include <optional>

#include "core/parallel/thread_scope.hpp"

namespace vossic::parallel {

// Where a worker pool gets its threads from: the count of processors it may
// use and a way to start a thread that may be refused. The library uses
// system_threads(); tests substitute sources that report other processor
// counts or refuse to start threads.
class ThreadSource {
 public:
  virtual ~ThreadSource() = default;
  // Processors the process may run on now; at least 1.
  virtual std::size_t available_parallelism() const = 0;
  // Starts `body` on a new thread added to `scope` with the platform's default
  // settings; false (and no thread) when the platform refuses.
  virtual bool start(ThreadScope& scope, std::function<void()> body) const = 0;
};

// The platform's threads and the process's CPU affinity. The environment
// variable VOSSIC_TEST_PROCESSORS (a count from 1 to 256), when set, replaces
// the affinity's processor count: tests use it so that a determinism check
// with 8 workers really runs 8 threads on a machine with fewer processors. It
// is read once, at the first call.
class SystemThreads final : public ThreadSource {
 public:
  std::size_t available_parallelism() const override;
  bool start(ThreadScope& scope, std::function<void()> body) const override;
};

// The processor count a value of VOSSIC_TEST_PROCESSORS forces: none for a
// missing value (null) or anything but a plain decimal count from 1 to 256.
std::optional<std::size_t> forced_processor_count(const char* text);

// The one SystemThreads of the process.
const ThreadSource& system_threads();

}  // namespace vossic::parallel
