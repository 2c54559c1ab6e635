#pragma once

// Lending: a handle's buffer reaches the host as a (pointer, count) pair
// written through two out-slots, `data` and `count`. The host reads the
// elements in place; they stay valid as long as the export that lends them
// promises (until the handle is destroyed, or until the next request of the
// same kind). An empty buffer is lent with a non-null pointer that must not
// be read, so a host can tell "empty" from "not filled in".

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "ffi/boundary/checks.hpp"
#include "ffi/boundary/frame.hpp"

namespace vossic::ffi::boundary {

namespace detail {
// What an empty array's pointer points at: aligned for any record, never read.
alignas(64) inline constexpr std::byte empty_array_storage[64] = {};
}  // namespace detail

// The address to lend for `records`: its first element, or a non-null
// address when it is empty. Value is the element type the host sees: the
// record itself, or the scalar of a flat record (a u32 of a tetrahedron's
// four node indices, a double of a colour).
template <typename Value, typename Record>
const Value* lent_data(std::span<const Record> records) {
  static_assert(sizeof(Record) % sizeof(Value) == 0 && alignof(Record) >= alignof(Value),
                "a record is lent as whole values");
  if (records.empty()) return reinterpret_cast<const Value*>(detail::empty_array_storage);
  return reinterpret_cast<const Value*>(records.data());
}

// The two out-slots of a lending export.
template <typename Value>
struct LentArray {
  const Value** data;
  std::size_t* count;

  // Checks `data`, then `count`: null 1, not aligned to 8 2.
  std::optional<failure::Failure> check() const {
    if (auto failure = check_pointer(data, "data")) return failure;
    return check_pointer(count, "count");
  }

  // Writes the first element's address and the record count.
  template <typename Record>
  void lend(std::span<const Record> records) const {
    *data = lent_data<Value>(records);
    *count = records.size();
  }
};

// The whole body of an export that lends one array of a handle that never
// changes: checks the handle under `name` (null 1, not aligned to 8 2), then
// `data` and `count`, then lends `array(*handle)` (a span of records).
template <typename Handle, typename Value, typename Array>
VossicStatus write_array(const Handle* handle, std::string_view name, const Value** data,
                         std::size_t* count, Array array) noexcept {
  return run([&]() -> Outcome {
    if (auto failure = check_handle(handle, name)) return *failure;
    const LentArray<Value> slots{data, count};
    if (auto failure = slots.check()) return *failure;
    slots.lend(std::span(array(*handle)));
    return success();
  });
}

}  // namespace vossic::ffi::boundary
