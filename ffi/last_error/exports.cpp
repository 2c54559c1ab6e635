// The exports that read and clear the calling thread's last error.
#include "ffi/boundary/checks.hpp"
#include "ffi/boundary/frame.hpp"
#include "ffi/last_error/last_error.hpp"

#include <cstddef>

static_assert(sizeof(VossicErrorDetails) == 12 && alignof(VossicErrorDetails) == 4);
static_assert(offsetof(VossicErrorDetails, first_detail) == 0);
static_assert(offsetof(VossicErrorDetails, second_detail) == 4);
static_assert(offsetof(VossicErrorDetails, status) == 8);
static_assert(sizeof(VossicStatus) == 4);

using namespace vossic::ffi;

namespace {

// Returned when the thread's record is gone (thread teardown).
constexpr const char* empty_message = "";

}  // namespace

extern "C" VOSSIC_API const char* vossic_last_error_message(void) noexcept {
  return boundary::run_value(empty_message, []() -> const char* {
    const last_error::LastError* record = last_error::current();
    return record == nullptr ? empty_message : record->message.c_str();
  });
}

// Reads the record without writing it: its own failures are returned, never
// recorded, so the failure the host is asking about stays readable.
extern "C" VOSSIC_API VossicStatus vossic_last_error_details(VossicErrorDetails* details) noexcept {
  return boundary::run_value(VossicStatus{VOSSIC_STATUS_PANICKED}, [&]() -> VossicStatus {
    if (auto failure = boundary::check_pointer(details, "details")) return failure->status;
    const last_error::LastError* record = last_error::current();
    if (record == nullptr) return VOSSIC_STATUS_PANICKED;
    *details = VossicErrorDetails{record->first_detail, record->second_detail, record->status};
    return VOSSIC_STATUS_OK;
  });
}

extern "C" VOSSIC_API VossicStatus vossic_last_error_clear(void) noexcept {
  return boundary::run([] {});
}
