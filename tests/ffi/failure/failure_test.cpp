/*
 * Pins the status numbers, messages and details that core errors, preparation errors and the
 * interface's own failures turn into. The first two go through overloads of from, chosen by the
 * error's type; the last are built directly by named functions. Expected values are written as
 * plain numbers, so a renumbered status makes a row fail.
 */
#include "ffi/failure/failure.hpp"

#include <gtest/gtest.h>

#include "ffi/failure/preparation_error.hpp"

namespace vossic::ffi::failure {
namespace {

TEST(Failure, CoreErrorsMapOntoTheirStatusesAndDetails) {
  using error::DegenerateKind;
  struct Case {
    Error error;
    Failure expected;
  };
  // Indices reach the caller twice, in the text and as details. 4294967295 is the largest 32-bit
  // index and must print unsigned, not as -1. For the region the details hold region 2 then
  // polygon 9, the reverse of the message. Tetrahedron 0 needs no detail written out, as its index
  // equals the default.
  const Case cases[] = {
      {ErrorKind::IndexOutOfRange, {4, "index out of range"}},
      {ErrorKind::UnknownMaterial, {5, "unknown material"}},
      {ErrorKind::UnknownObject, {6, "unknown object"}},
      {ErrorKind::LengthMismatch, {7, "list length does not match the tetrahedron count"}},
      {ErrorKind::NonFiniteValue, {8, "non-finite value"}},
      {ErrorKind::EmptyMesh, {9, "mesh has no tetrahedrons"}},
      {ErrorKind::NonManifoldFace, {10, "three or more tetrahedrons share a face"}},
      {Error::degenerate_tetrahedron(0, DegenerateKind::TooSmall), {11, "tetrahedron 0 is too small"}},
      {Error::degenerate_tetrahedron(5, DegenerateKind::Flat), {12, "tetrahedron 5 is flat", 5, 0}},
      {Error::degenerate_tetrahedron(4294967295u, DegenerateKind::Inverted),
       {13, "tetrahedron 4294967295 is inverted", 4294967295u, 0}},
      {ErrorKind::ScaleOutOfRange, {14, "scale outside [0.001, 1000]"}},
      {Error::degenerate_region(2, 9), {15, "polygon 9 of material region 2 is degenerate", 2, 9}},
      {ErrorKind::TimeWentBackwards, {16, "time went backwards"}},
      {ErrorKind::InvalidWorkerCount, {17, "worker count must be at least 1"}},
  };
  for (const Case& c : cases) EXPECT_EQ(from(c.error), c.expected) << c.expected.message;
}

TEST(Failure, PreparationErrorsMapOntoTheirStatuses) {
  using tools::PreparationError;
  struct Case {
    PreparationError error;
    Failure expected;
  };
  // Kinds shared with the core errors keep the same status, though the text may differ: a length
  // mismatch is 7 in both tables but worded differently.
  const Case cases[] = {
      {PreparationError::IndexOutOfRange, {4, "index out of range"}},
      {PreparationError::ListLengthMismatch, {7, "list length mismatch"}},
      {PreparationError::NonFiniteValue, {8, "non-finite value"}},
      {PreparationError::EmptyRestMesh, {9, "rest mesh has no tetrahedrons"}},
      {PreparationError::SharedFace, {10, "three or more tetrahedrons share a face"}},
      {PreparationError::InvalidSplinterCage, {37, "invalid splinter cage"}},
      {PreparationError::TransformNotInvertible, {43, "world transform has no inverse"}},
  };
  for (const Case& c : cases) EXPECT_EQ(from(c.error), c.expected) << c.expected.message;
}

// A null pointer has status 1 of its own, while misaligned pointers, oversized counts and
// undefined codes share status 2 and differ only in their message. A code is signed, so -7 prints
// with its sign.
TEST(Failure, InterfaceMessages) {
  EXPECT_EQ(Failure::null_pointer("scene"), (Failure{1, "scene is null"}));
  EXPECT_EQ(Failure::misaligned("report"), (Failure{2, "report is misaligned"}));
  EXPECT_EQ(Failure::count_exceeds_address_space("members", 2305843009213693952u),
            (Failure{2, "members count 2305843009213693952 exceeds the address space"}));
  EXPECT_EQ(Failure::undefined_code("clip mode", -7), (Failure{2, "clip mode -7 is not defined"}));
  EXPECT_EQ(Failure::panicked("no job panics"), (Failure{3, "internal panic: no job panics"}));
}

}  // namespace
}  // namespace vossic::ffi::failure
