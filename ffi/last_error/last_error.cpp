#include "ffi/last_error/last_error.hpp"

#include <string_view>
#include <utility>

namespace vossic::ffi::last_error {

namespace {

// Whether this thread's record exists. A trivially destructible thread-local
// stays readable through the whole thread teardown, unlike the record itself,
// so a call made after the record's release can see that and stay away.
enum class RecordState : std::uint8_t { Unborn, Alive, Released };
thread_local RecordState record_state = RecordState::Unborn;

struct RecordCell {
  LastError record;
  RecordCell() noexcept { record_state = RecordState::Alive; }
  ~RecordCell() { record_state = RecordState::Released; }
  RecordCell(const RecordCell&) = delete;
  RecordCell& operator=(const RecordCell&) = delete;
};

}  // namespace

LastError* current() noexcept {
  if (record_state == RecordState::Released) return nullptr;
  thread_local RecordCell cell;
  return &cell.record;
}

VossicStatus record_success() noexcept {
  LastError* record = current();
  if (record == nullptr) return VOSSIC_STATUS_PANICKED;
  record->message.clear();  // keeps the capacity: never allocates
  record->first_detail = 0;
  record->second_detail = 0;
  record->status = VOSSIC_STATUS_OK;
  return VOSSIC_STATUS_OK;
}

VossicStatus record_failure(const failure::Failure& failure) noexcept {
  LastError* record = current();
  if (record == nullptr) return VOSSIC_STATUS_PANICKED;
  std::string message;
  if (std::string_view(failure.message).find('\0') == std::string_view::npos) {
    try {
      message = failure.message;
    } catch (...) {
      return VOSSIC_STATUS_PANICKED;
    }
  }
  // From here on nothing can fail: the record changes whole or not at all.
  record->message = std::move(message);
  record->first_detail = failure.first_detail;
  record->second_detail = failure.second_detail;
  record->status = failure.status;
  return failure.status;
}

}  // namespace vossic::ffi::last_error
