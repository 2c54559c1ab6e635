/*
 * Pins the seven error messages to the numeric order of the enum, and the conversion from core
 * errors to preparation errors. Both tests walk a table and print the failing entry.
 */
#include "core/tools/common/preparation_error.hpp"

#include <gtest/gtest.h>

namespace vossic::tools::preparation_error {
namespace {

TEST(PreparationError, MessagesInVariantOrder) {
  const char* expected[] = {
      "index out of range",
      "list length mismatch",
      "non-finite value",
      "rest mesh has no tetrahedrons",
      "three or more tetrahedrons share a face",
      "invalid splinter cage",
      "world transform has no inverse",
  };
  // Casting 0 to 6 ties each text to its enumerator's value, so reordering the enum or inserting
  // an entry breaks the test.
  for (int variant = 0; variant < 7; ++variant) {
    EXPECT_EQ(display(static_cast<PreparationError>(variant)), expected[variant]) << variant;
  }
}

TEST(PreparationError, CoreErrorsKeepTheirMeaningOrBecomeIndexOutOfRange) {
  struct Case {
    Error core;
    PreparationError expected;
  };
  // Five core kinds have a counterpart; the last three rows have none and fall back to
  // IndexOutOfRange, including an error that carries a tetrahedron number and a kind.
  const Case cases[] = {
      {ErrorKind::LengthMismatch, PreparationError::ListLengthMismatch},
      {ErrorKind::NonFiniteValue, PreparationError::NonFiniteValue},
      {ErrorKind::EmptyMesh, PreparationError::EmptyRestMesh},
      {ErrorKind::NonManifoldFace, PreparationError::SharedFace},
      {ErrorKind::IndexOutOfRange, PreparationError::IndexOutOfRange},
      {ErrorKind::UnknownObject, PreparationError::IndexOutOfRange},
      {ErrorKind::TimeWentBackwards, PreparationError::IndexOutOfRange},
      {Error::degenerate_tetrahedron(3, error::DegenerateKind::Flat), PreparationError::IndexOutOfRange},
  };
  for (const Case& c : cases) EXPECT_EQ(from(c.core), c.expected) << error::debug_string(c.core);
}

}  // namespace
}  // namespace vossic::tools::preparation_error
