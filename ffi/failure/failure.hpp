#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "core/error/error.hpp"
#include "vossic.h"

namespace vossic::ffi::failure {

// The failure of one C call: what the host reads back through the last-error
// exports. The status is never VOSSIC_STATUS_OK; the details are indices that
// locate the fault (0 where the status has none).
struct Failure {
  VossicStatus status = VOSSIC_STATUS_PANICKED;
  std::string message;
  std::uint32_t first_detail = 0;
  std::uint32_t second_detail = 0;

  // "{name} is null", status 1.
  static Failure null_pointer(std::string_view name);
  // "{name} is misaligned", status 2.
  static Failure misaligned(std::string_view name);
  // "{name} count {count} exceeds the address space", status 2.
  static Failure count_exceeds_address_space(std::string_view name, std::size_t count);
  // "{field} {code} is not defined", status 2: an enumeration code in a C
  // record or argument that names no variant (printed as a signed number).
  static Failure undefined_code(std::string_view field, std::int32_t code);
  // Any other refused argument, status 2, with the given message.
  static Failure invalid_argument(std::string message);
  // "internal panic: {text}", status 3.
  static Failure panicked(std::string_view text);

  bool operator==(const Failure&) const = default;
};

// A step of an export that yields a value or ends the call with a failure.
template <typename T>
using Checked = std::expected<T, Failure>;

// A core error as the host sees it: its display text, the status of its
// variant and the indices it carries (a tetrahedron; a region and a polygon).
Failure from(const Error& error);

}  // namespace vossic::ffi::failure
