#pragma once

// The call frame that every exported function runs in.
//
// An export is a thin entry point: it hands its C arguments to a body and
// returns what `boundary::run` makes of the body's outcome. The frame
//   - contains every exception: an InternalFault becomes status 3
//     "internal panic: <text>", running out of memory status 3
//     "internal panic: out of memory", anything else status 3 with its text or
//     "internal panic: unknown panic"; nothing ever unwinds into the host;
//   - records the outcome (success included) as the calling thread's last
//     error and returns its status.
//
// A body checks its arguments in the export's fixed order, converts them,
// calls ONE core operation and only then writes through the out-pointers, so
// that a failed call leaves every out-value untouched:
//
//   extern "C" VOSSIC_API VossicStatus vossic_thing_measure(const VossicThing* thing,
//       const VossicVector3* points, size_t point_count, double* total) noexcept {
//     return boundary::run([&]() -> boundary::Outcome {
//       if (auto failure = boundary::check_handle(thing, "thing")) return *failure;
//       auto slice = boundary::input_slice(points, point_count, "points");
//       if (!slice) return slice.error();
//       if (auto failure = boundary::check_pointer(total, "total")) return *failure;
//       Result<double> measured = thing->measure(ffi::math::to_core(*slice));
//       if (!measured) return failure::from(measured.error());
//       *total = *measured;
//       return boundary::success();
//     });
//   }
//
// A body that cannot fail may return void. Checks live in boundary/checks.hpp,
// handles and views in boundary/handle.hpp, lent arrays in
// boundary/lent_array.hpp.

#include <optional>
#include <type_traits>
#include <utility>

#include "ffi/failure/failure.hpp"
#include "ffi/last_error/last_error.hpp"
#include "vossic.h"

namespace vossic::ffi::boundary {

// How a body ends: success, or the one failure of the call. A Failure
// converts implicitly, so a body ends with `return failure;`.
class [[nodiscard]] Outcome {
 public:
  Outcome() = default;
  Outcome(failure::Failure failure) : failure_(std::move(failure)) {}  // NOLINT: implicit on purpose

  bool succeeded() const { return !failure_.has_value(); }
  const failure::Failure& failure() const { return *failure_; }

 private:
  std::optional<failure::Failure> failure_;
};

inline Outcome success() { return {}; }

namespace detail {

// The failure for the exception being handled; called only inside a catch
// block. May itself throw when even the message cannot be allocated.
failure::Failure panicked_by_current_exception();

// Records the outcome; 3 when the record cannot be written.
VossicStatus record(const Outcome& outcome) noexcept;

template <typename Body>
Outcome contain(Body& body) {
  try {
    if constexpr (std::is_void_v<std::invoke_result_t<Body&>>) {
      body();
      return success();
    } else {
      return Outcome(body());
    }
  } catch (...) {
    return panicked_by_current_exception();
  }
}

}  // namespace detail

// Runs the body of a status-returning export: contains every exception,
// records the outcome for the calling thread and returns its status.
template <typename Body>
VossicStatus run(Body&& body) noexcept {
  try {
    Outcome outcome = detail::contain(body);
    return detail::record(outcome);
  } catch (...) {
    // Not even the failure could be built (no memory for its message): report
    // the panic and leave the record as it was.
    return VOSSIC_STATUS_PANICKED;
  }
}

// Runs a body that returns a value directly (destroy functions of boxed
// handles, the last-error getters): the body's value, or `fallback` if
// anything was thrown. Records nothing.
template <typename T, typename Body>
T run_value(T fallback, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return fallback;
  }
}

// For destroy functions: runs the release, containing any fault. Records
// nothing.
template <typename Body>
void run_release(Body&& body) noexcept {
  try {
    body();
  } catch (...) {
    // A destroy function has no failure channel; the fault stays contained.
  }
}

}  // namespace vossic::ffi::boundary
