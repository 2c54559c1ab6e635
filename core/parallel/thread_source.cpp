#include "core/parallel/thread_source.hpp"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <system_error>
#include <utility>

#include "core/parallel/available_parallelism.hpp"

namespace vossic::parallel {

namespace {

// The most processors a test may make the pools assume.
constexpr std::size_t kMostForcedProcessors = 256;

}  // namespace

std::optional<std::size_t> forced_processor_count(const char* text) {
  if (text == nullptr) return std::nullopt;
  const char* end = text + std::strlen(text);
  std::size_t count = 0;
  const auto [stop, error] = std::from_chars(text, end, count);
  if (error != std::errc{} || stop != end || count < 1 || count > kMostForcedProcessors) return std::nullopt;
  return count;
}

std::size_t SystemThreads::available_parallelism() const {
  // Read once: the environment is not meant to change under a running host.
  static const std::optional<std::size_t> forced = forced_processor_count(std::getenv("VOSSIC_TEST_PROCESSORS"));
  return forced ? *forced : parallel::available_parallelism();
}

bool SystemThreads::start(ThreadScope& scope, std::function<void()> body) const {
  // A thread that cannot be started only means fewer threads run.
  try {
    scope.threads().emplace_back(std::move(body));
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

const ThreadSource& system_threads() {
  static const SystemThreads threads;
  return threads;
}

}  // namespace vossic::parallel
