/*
 * Builds the failures that exports return, each pairing a status with a message. The factories
 * word refused arguments and panics of the call layer, while from translates a core error, taking
 * its status and its text from separate core and status helpers.
 */
#include "ffi/failure/failure.hpp"

#include <utility>

#include "ffi/status/status.hpp"

namespace vossic::ffi::failure {

namespace {

std::string concatenate(std::string_view a, std::string_view b) {
  std::string text;
  // Reserving the full length first means the two appends need no further allocation.
  text.reserve(a.size() + b.size());
  text.append(a).append(b);
  return text;
}

}  // namespace

Failure Failure::null_pointer(std::string_view name) {
  return {VOSSIC_STATUS_NULL_POINTER, concatenate(name, " is null")};
}

Failure Failure::misaligned(std::string_view name) {
  return {VOSSIC_STATUS_INVALID_ARGUMENT, concatenate(name, " is misaligned")};
}

Failure Failure::count_exceeds_address_space(std::string_view name, std::size_t count) {
  std::string message(name);
  message.append(" count ").append(std::to_string(count)).append(" exceeds the address space");
  return {VOSSIC_STATUS_INVALID_ARGUMENT, std::move(message)};
}

Failure Failure::undefined_code(std::string_view field, std::int32_t code) {
  std::string message(field);
  // The code is printed signed: field "mode" with code -1 gives "mode -1 is not defined".
  message.append(" ").append(std::to_string(code)).append(" is not defined");
  return {VOSSIC_STATUS_INVALID_ARGUMENT, std::move(message)};
}

Failure Failure::invalid_argument(std::string message) {
  return {VOSSIC_STATUS_INVALID_ARGUMENT, std::move(message)};
}

// Building the message allocates and may throw; boundary::run then returns the panic status
// without a record.
Failure Failure::panicked(std::string_view text) {
  return {VOSSIC_STATUS_PANICKED, concatenate("internal panic: ", text)};
}

Failure from(const Error& error) {
  Failure failure{status::of(error), error::to_string(error)};
  // Both details start at 0, so kinds that carry no indices leave them so.
  switch (error.kind()) {
    case ErrorKind::DegenerateTetrahedron:
      failure.first_detail = error.tetrahedron();
      break;
    case ErrorKind::DegenerateRegion:
      failure.first_detail = error.region();
      failure.second_detail = error.polygon();
      break;
    default:
      break;
  }
  return failure;
}

}  // namespace vossic::ffi::failure
