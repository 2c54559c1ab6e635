/*
 * Turns an automatic cage error into the failure the host reads back: the kind picks the status,
 * while the error supplies the message and the first detail.
 */
#include "ffi/failure/autocage_error.hpp"

namespace vossic::ffi::failure {
namespace {

VossicStatus status_of(vossic::tools::autocage::AutocageErrorKind kind) {
  using vossic::tools::autocage::AutocageErrorKind;
  switch (kind) {
    case AutocageErrorKind::NothingToEnclose: return VOSSIC_STATUS_NOTHING_TO_ENCLOSE;
    case AutocageErrorKind::IndexOutOfRange: return VOSSIC_STATUS_INDEX_OUT_OF_RANGE;
    case AutocageErrorKind::NonFiniteValue: return VOSSIC_STATUS_NON_FINITE_VALUE;
    case AutocageErrorKind::Cancelled: return VOSSIC_STATUS_CANCELLED;
    case AutocageErrorKind::EnclosingFailed: return VOSSIC_STATUS_ENCLOSING_FAILED;
    case AutocageErrorKind::TargetFaceCountTooLarge: return VOSSIC_STATUS_SIZE_LIMIT;
  }
  // Reached only when the kind matches none of the cases above; a new kind needs its own case or
  // the host sees a panic status.
  return VOSSIC_STATUS_PANICKED;
}

}  // namespace

Failure from(const vossic::tools::autocage::AutocageError& error) {
  return {status_of(error.kind()), vossic::tools::autocage::to_string(error), error.polygon(), 0u};
}

}  // namespace vossic::ffi::failure
