#pragma once

// The pointer and array checks of the call frame. Each check is given the
// argument's C name, which its failure message carries ("scene is null",
// "report is misaligned", "planes count 288230376151711744 exceeds the
// address space"). Pointer checks return the failure, if any:
//
//   if (auto failure = boundary::check_pointer(report, "report")) return *failure;

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string_view>

#include "ffi/failure/failure.hpp"

namespace vossic::ffi::boundary {

// Handles are heap objects and out-slots of pointers and counts are 8 bytes:
// the alignment every handle argument is checked against.
inline constexpr std::size_t handle_alignment = 8;

// The largest byte size an input array may have (2^63 - 1).
inline constexpr std::size_t max_array_bytes =
    static_cast<std::size_t>(std::numeric_limits<std::int64_t>::max());

inline bool is_aligned(const void* pointer, std::size_t alignment) {
  return reinterpret_cast<std::uintptr_t>(pointer) % alignment == 0;
}

// Null: status 1; address not a multiple of `alignment`: status 2.
inline std::optional<failure::Failure> check_address(const void* pointer, std::string_view name,
                                                     std::size_t alignment) {
  if (pointer == nullptr) return failure::Failure::null_pointer(name);
  if (!is_aligned(pointer, alignment)) return failure::Failure::misaligned(name);
  return std::nullopt;
}

// A pointer to a value or record: null, then the pointee's natural alignment
// (records of doubles, pointers or sizes 8, of 32-bit fields 4, bytes none).
template <typename T>
std::optional<failure::Failure> check_pointer(const T* pointer, std::string_view name) {
  return check_address(pointer, name, alignof(T));
}

// A handle (scene, mesh, tool result): null, then alignment to 8.
inline std::optional<failure::Failure> check_handle(const void* handle, std::string_view name) {
  return check_address(handle, name, handle_alignment);
}

// Only null is checked (arguments whose alignment the interface leaves free).
inline std::optional<failure::Failure> check_not_null(const void* pointer, std::string_view name) {
  if (pointer == nullptr) return failure::Failure::null_pointer(name);
  return std::nullopt;
}

// An input array of `count` records, each of `values_per_record` values of
// type T, checked in this order: count 0 is the empty array whatever the
// pointer; null pointer 1; pointer not aligned for T 2; a byte size that
// overflows or exceeds 2^63 - 1 2. Yields the caller's count ×
// values_per_record values, borrowed for the duration of the call.
template <typename T>
failure::Checked<std::span<const T>> input_records(const T* pointer, std::size_t count,
                                                   std::size_t values_per_record,
                                                   std::string_view name) {
  if (count == 0) return std::span<const T>();
  if (auto failure = check_address(pointer, name, alignof(T))) return std::unexpected(*failure);
  if (count > max_array_bytes / (sizeof(T) * values_per_record)) {
    return std::unexpected(failure::Failure::count_exceeds_address_space(name, count));
  }
  return std::span<const T>(pointer, count * values_per_record);
}

// An input array of `count` elements of type T, checked as above.
template <typename T>
failure::Checked<std::span<const T>> input_slice(const T* pointer, std::size_t count,
                                                 std::string_view name) {
  return input_records(pointer, count, 1, name);
}

}  // namespace vossic::ffi::boundary
