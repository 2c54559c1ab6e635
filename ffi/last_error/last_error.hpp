#pragma once

#include <cstdint>
#include <string>

#include "ffi/failure/failure.hpp"
#include "vossic.h"

namespace vossic::ffi::last_error {

// The outcome of a host thread's last recorded call.
struct LastError {
  std::string message;  // empty after a success
  std::uint32_t first_detail = 0;
  std::uint32_t second_detail = 0;
  VossicStatus status = VOSSIC_STATUS_OK;
};

// The calling thread's record, created empty on first use; null once the
// thread's record has been released during thread teardown (a host's own
// thread-exit handler may still call into the library then).
LastError* current() noexcept;

// Records a success and returns 0; returns 3 (recording nothing) when the
// record is unavailable.
VossicStatus record_success() noexcept;

// Records the failure and returns its status. A message with a NUL byte is
// recorded as the empty message (a C string cannot carry it). Returns 3 and
// leaves the record as it was when it cannot be written (thread teardown,
// out of memory).
VossicStatus record_failure(const failure::Failure& failure) noexcept;

}  // namespace vossic::ffi::last_error
