/*
 * Tests the checks that run on a caller's pointers and counts before any element is read. Made-up
 * addresses stand in for most arrays, so limits near 2^63 bytes can be tried without allocating.
 * The slice checks give either a view of the caller's memory or a failure with status and message;
 * the pointer checks give an empty optional when the pointer passes.
 */
#include "ffi/boundary/checks.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "vossic.h"

namespace vossic::ffi::boundary {
namespace {

// The result must never be dereferenced: only its null state and alignment matter to the checks.
template <typename T>
const T* fake_address(std::uintptr_t address) {
  return reinterpret_cast<const T*>(address);
}

struct Plane {  // four doubles, like the planes of a convex region
  double values[4];
};

// The smallest element count whose byte size passes 2^63 - 1, per element
// size; one less passes. The arrays are never read.
template <typename T>
void expect_smallest_refused_count(std::size_t values_per_record, std::size_t refused,
                                   const char* name) {
  // 0x10000 is non-null and a multiple of 8, so the earlier null and alignment checks pass and
  // only the size can refuse.
  const T* pointer = fake_address<T>(0x10000);
  auto passing = input_records(pointer, refused - 1, values_per_record, name);
  ASSERT_TRUE(passing.has_value()) << name;
  // The view counts single values, not records: three values per triangle make it three times as
  // long as the count passed in.
  EXPECT_EQ(passing->size(), (refused - 1) * values_per_record);
  auto refusal = input_records(pointer, refused, values_per_record, name);
  ASSERT_FALSE(refusal.has_value()) << name;
  EXPECT_EQ(refusal.error().status, VOSSIC_STATUS_INVALID_ARGUMENT);
  // Appended in place: GCC 12 misreads a chain of string temporaries here as
  // an out-of-bounds copy (-Warray-bounds) when gtest.h comes precompiled.
  std::string expected_message = name;
  // The message names the count as the caller gave it, in records, not multiplied by the values
  // per record.
  expected_message.append(" count ").append(std::to_string(refused)).append(" exceeds the address space");
  EXPECT_EQ(refusal.error().message, expected_message);
  // Wrapping products are refused too.
  EXPECT_FALSE(input_records(pointer, SIZE_MAX, values_per_record, name).has_value());
}

// Each limit is 2^63 divided by the record's bytes, rounded up. A Plane has 32 bytes, giving 2^58
// exactly; a VossicVector3 has 24, giving 384307168202282325.33, so 384307168202282326 is the
// first refused.
TEST(InputSlice, SmallestRefusedCountsPerElementSize) {
  expect_smallest_refused_count<Plane>(1, 288230376151711744u, "planes");
  expect_smallest_refused_count<VossicVector3>(1, 384307168202282326u, "positions");
  expect_smallest_refused_count<VossicVector2>(1, 576460752303423488u, "uvs");
  expect_smallest_refused_count<std::uint32_t>(4, 576460752303423488u, "tetrahedrons");
  expect_smallest_refused_count<VossicFaceHole>(1, 768614336404564651u, "holes");
  expect_smallest_refused_count<std::uint32_t>(3, 768614336404564651u, "triangles");
  expect_smallest_refused_count<std::uint32_t>(1, 2305843009213693952u, "members");
}

// With a count of zero neither a null nor a misaligned pointer is an error.
TEST(InputSlice, EmptyArraysIgnoreThePointer) {
  EXPECT_TRUE(input_slice<VossicVector3>(nullptr, 0, "positions").value().empty());
  EXPECT_TRUE(input_slice(fake_address<VossicVector3>(0x1004), 0, "positions").value().empty());
}

// Each row with SIZE_MAX breaks two rules at once, and the message shows which check came first.
// 0x1004 is a multiple of 4 but not of 8, so it is misaligned for doubles.
TEST(InputSlice, ChecksInOrderNullMisalignedSize) {
  struct Case {
    std::uintptr_t address;
    std::size_t count;
    VossicStatus status;
    const char* message;
  };
  const Case cases[] = {
      {0, 2, VOSSIC_STATUS_NULL_POINTER, "positions is null"},
      {0, SIZE_MAX, VOSSIC_STATUS_NULL_POINTER, "positions is null"},
      {0x1004, 2, VOSSIC_STATUS_INVALID_ARGUMENT, "positions is misaligned"},
      {0x1004, SIZE_MAX, VOSSIC_STATUS_INVALID_ARGUMENT, "positions is misaligned"},
  };
  for (const Case& c : cases) {
    auto result = input_slice(fake_address<VossicVector3>(c.address), c.count, "positions");
    ASSERT_FALSE(result.has_value()) << c.message;
    EXPECT_EQ(result.error().status, c.status);
    EXPECT_EQ(result.error().message, c.message);
    EXPECT_EQ(result.error().first_detail, 0u);
  }
}

// The view must point at the caller's own array; equal contents in a copy would not do.
TEST(InputSlice, BorrowsTheCallersElements) {
  const std::uint32_t values[] = {4, 5, 6};
  auto slice = input_slice(values, 3, "members");
  ASSERT_TRUE(slice.has_value());
  EXPECT_EQ(slice->data(), values);
  EXPECT_EQ(slice->size(), 3u);
}

// 0x1004 suits VossicErrorDetails, which needs 4 bytes, but not the doubles of VossicVector3. An
// untyped handle is still held to a stricter alignment than 4, while check_not_null accepts even
// an odd address.
TEST(PointerChecks, AlignmentFollowsThePointee) {
  EXPECT_FALSE(check_pointer(fake_address<VossicErrorDetails>(0x1004), "details").has_value());
  EXPECT_EQ(check_pointer(fake_address<VossicErrorDetails>(0x1002), "details")->message,
            "details is misaligned");
  EXPECT_FALSE(check_pointer(fake_address<std::uint8_t>(0x1001), "cancelled").has_value());
  EXPECT_EQ(check_pointer(fake_address<VossicVector3>(0x1004), "gravity")->message,
            "gravity is misaligned");
  EXPECT_EQ(check_handle(fake_address<void>(0x1004), "scene")->message, "scene is misaligned");
  EXPECT_EQ(check_handle(nullptr, "scene")->message, "scene is null");
  EXPECT_EQ(check_handle(nullptr, "scene")->status, VOSSIC_STATUS_NULL_POINTER);
  EXPECT_FALSE(check_not_null(fake_address<void>(0x1001), "flag").has_value());
}

}  // namespace
}  // namespace vossic::ffi::boundary
