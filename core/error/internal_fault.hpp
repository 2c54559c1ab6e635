#pragma once

#include <string>
#include <utility>

namespace vossic::error {

// A broken invariant. Thrown only for faults that should never happen; only the
// C call frame catches it and reports status 3 "internal panic: <message>".
class InternalFault {
 public:
  explicit InternalFault(std::string message) : message_(std::move(message)) {}
  const std::string& message() const { return message_; }

 private:
  std::string message_;
};

// Ends the current operation with an internal fault.
[[noreturn]] inline void fault(std::string message) { throw InternalFault(std::move(message)); }

// Checks an invariant; the message is the fixed text of the broken rule.
inline void ensure(bool holds, const char* message) {
  if (!holds) fault(message);
}

}  // namespace vossic::error
