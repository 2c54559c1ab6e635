#include "ffi/boundary/frame.hpp"

#include <exception>
#include <new>
#include <stdexcept>

#include "core/error/internal_fault.hpp"

namespace vossic::ffi::boundary::detail {

failure::Failure panicked_by_current_exception() {
  try {
    throw;
  } catch (const error::InternalFault& fault) {
    return failure::Failure::panicked(fault.message());
  } catch (const std::bad_alloc&) {
    return failure::Failure::panicked("out of memory");
  } catch (const std::length_error&) {
    // A container asked for more elements than it can ever hold: the same
    // condition as an allocation that cannot be served.
    return failure::Failure::panicked("out of memory");
  } catch (const std::exception& exception) {
    return failure::Failure::panicked(exception.what());
  } catch (...) {
    return failure::Failure::panicked("unknown panic");
  }
}

VossicStatus record(const Outcome& outcome) noexcept {
  if (outcome.succeeded()) return last_error::record_success();
  return last_error::record_failure(outcome.failure());
}

}  // namespace vossic::ffi::boundary::detail
