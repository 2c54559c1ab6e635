/*
 * Tests how an array owned by a handle is lent to a C caller through two output slots, one for the
 * pointer and one for the count. The caller gets the handle's own memory, so the pointer is good
 * only while the handle lives and its vector is unchanged. The slots are checked before they are
 * written.
 */
#include "ffi/boundary/lent_array.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace vossic::ffi::boundary {
namespace {

struct MaskHandle {
  std::vector<std::uint8_t> masks;
  std::vector<std::array<std::uint32_t, 4>> tetrahedrons;
};

// The lambda's return type must stay a reference. Left to deduction it would return a copy of the
// vector, and the lent pointer would dangle.
VossicStatus lend_masks(const MaskHandle* handle, const std::uint8_t** data, std::size_t* count) {
  return write_array(handle, "faces", data, count,
                     [](const MaskHandle& h) -> const std::vector<std::uint8_t>& { return h.masks; });
}

template <typename T>
T* fake_pointer(std::uintptr_t address) {
  return reinterpret_cast<T*>(address);
}

TEST(LentArray, LendsTheHandlesElementsInPlace) {
  const MaskHandle handle{{15, 3}, {}};
  const std::uint8_t* data = nullptr;
  std::size_t count = 99;
  ASSERT_EQ(lend_masks(&handle, &data, &count), VOSSIC_STATUS_OK);
  EXPECT_EQ(data, handle.masks.data());
  EXPECT_EQ(count, 2u);
}

// The count starts at 99 and the pointer at null, so both must really be written even when there
// is nothing to lend.
TEST(LentArray, EmptyArrayHasANonNullPointer) {
  const MaskHandle handle;
  const std::uint8_t* data = nullptr;
  std::size_t count = 99;
  ASSERT_EQ(lend_masks(&handle, &data, &count), VOSSIC_STATUS_OK);
  EXPECT_NE(data, nullptr);
  EXPECT_EQ(count, 0u);
}

// The count is in records while the pointer steps through single values: two tetrahedrons give a
// count of 2 and eight readable values. data[6] is value 2 of record 1, as 4 * 1 + 2 = 6.
TEST(LentArray, FlatRecordsAreLentAsTheirValues) {
  const MaskHandle handle{{}, {{0, 1, 2, 3}, {4, 5, 6, 7}}};
  const std::uint32_t* data = nullptr;
  std::size_t count = 0;
  const LentArray<std::uint32_t> slots{&data, &count};
  ASSERT_FALSE(slots.check().has_value());
  slots.lend(std::span(handle.tetrahedrons));
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(data[6], 6u);
}

// Rows with several bad arguments fix the order: with all three null the handle is named, and with
// both slots null it is data.
TEST(LentArray, ChecksHandleThenDataThenCount) {
  const MaskHandle handle;
  const std::uint8_t* data = nullptr;
  std::size_t count = 0;
  struct Case {
    const MaskHandle* handle;
    const std::uint8_t** data;
    std::size_t* count;
    VossicStatus status;
    const char* message;
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr, VOSSIC_STATUS_NULL_POINTER, "faces is null"},
      {fake_pointer<const MaskHandle>(0x1004), &data, &count, VOSSIC_STATUS_INVALID_ARGUMENT,
       "faces is misaligned"},
      {&handle, nullptr, nullptr, VOSSIC_STATUS_NULL_POINTER, "data is null"},
      {&handle, fake_pointer<const std::uint8_t*>(0x1004), &count, VOSSIC_STATUS_INVALID_ARGUMENT,
       "data is misaligned"},
      {&handle, &data, nullptr, VOSSIC_STATUS_NULL_POINTER, "count is null"},
      {&handle, &data, fake_pointer<std::size_t>(0x1004), VOSSIC_STATUS_INVALID_ARGUMENT,
       "count is misaligned"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lend_masks(c.handle, c.data, c.count), c.status) << c.message;
    // Each failing call replaces the last error, so the message read here belongs to the call just
    // above.
    EXPECT_STREQ(vossic_last_error_message(), c.message);
  }
  EXPECT_EQ(data, nullptr);  // nothing was written by the failed calls
}

}  // namespace
}  // namespace vossic::ffi::boundary
