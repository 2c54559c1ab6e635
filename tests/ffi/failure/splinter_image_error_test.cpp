/*
 * Runs a table of SplinterImageError values through from and compares each result with the status
 * number and message it must yield, so a renumbered status or a reworded message fails here.
 */
#include "ffi/failure/splinter_image_error.hpp"

#include <gtest/gtest.h>

namespace vossic::ffi::failure {
namespace {

TEST(Failure, SplinterImageErrorsMapOntoTheirStatuses) {
  using tools::SplinterImageError;
  struct Case {
    SplinterImageError error;
    Failure expected;
  };
  const Case cases[] = {
      {SplinterImageError::NoPixels, {38, "image has no pixels"}},
      {SplinterImageError::PixelCountMismatch, {7, "pixel count differs from width times height"}},
      {SplinterImageError::NonFiniteValue, {8, "non-finite value"}},
      {SplinterImageError::EmptyLayer, {39, "empty layer"}},
      {SplinterImageError::NoClosedCell, {40, "no closed cell"}},
      {SplinterImageError::EndlessCycle, {41, "endless cycle"}},
      {SplinterImageError::EdgeFaceAlreadySet, {42, "edge face already set"}},
  };
  // The message labels the failing row, because the rows share this one assertion line.
  for (const Case& c : cases) EXPECT_EQ(from(c.error), c.expected) << c.expected.message;
}

}  // namespace
}  // namespace vossic::ffi::failure
