/*
 * Checks, row by row, that each listed autocage error converts to the expected status number,
 * message and details.
 */
#include "ffi/failure/autocage_error.hpp"

#include <gtest/gtest.h>

namespace vossic::ffi::failure {
namespace {

TEST(Failure, AutocageErrorsMapOntoTheirStatuses) {
  using tools::autocage::AutocageError;
  using tools::autocage::AutocageErrorKind;
  struct Case {
    AutocageError error;
    Failure expected;
  };
  // Plain kinds convert to an error without details. Only the index error carries a number, and
  // its 3 must appear both in the message and as the first detail.
  const Case cases[] = {
      {AutocageErrorKind::NothingToEnclose, {35, "mesh has no polygon to enclose"}},
      {AutocageError::index_out_of_range(3), {4, "polygon 3 index out of range", 3, 0}},
      {AutocageErrorKind::NonFiniteValue, {8, "non-finite value"}},
      {AutocageErrorKind::Cancelled, {18, "autocage cancelled"}},
      {AutocageErrorKind::EnclosingFailed, {36, "autocage failed to enclose the mesh"}},
      {AutocageErrorKind::TargetFaceCountTooLarge, {19, "target face count too large for the mesh"}},
  };
  for (const Case& c : cases) EXPECT_EQ(from(c.error), c.expected) << c.expected.message;
}

}  // namespace
}  // namespace vossic::ffi::failure
