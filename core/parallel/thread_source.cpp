#include "core/parallel/thread_source.hpp"

#include <system_error>
#include <utility>

#include "core/parallel/available_parallelism.hpp"

namespace vossic::parallel {

std::size_t SystemThreads::available_parallelism() const { return parallel::available_parallelism(); }

bool SystemThreads::start(ThreadScope& scope, std::function<void()> body) const {
  // A thread that cannot be started only means fewer threads run.
  try {
    scope.threads().emplace_back(std::move(body));
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

}  // namespace vossic::parallel
