/*
 * Pins down the exact texts, numbers and payloads of the error values, and the exception that
 * ensure throws. A change of wording or of the order of the kinds fails here, even where the code
 * still compiles.
 */
#include "core/error/error.hpp"

#include <gtest/gtest.h>

#include "core/error/internal_fault.hpp"

namespace vossic::error {
namespace {


// Each row holds one error with its readable text and its debug text. Kinds without a payload
// convert straight to an Error, while those with one go through a factory function.
TEST(Error, DisplayAndDebugTexts) {
  struct Case {
    Error error;
    const char* display;
    const char* debug;
  };
  // The rows cover the edges of the payload: tetrahedron 0 must still be printed, and 4294967295,
  // the largest 32-bit value, must not come out as -1. The readable region text names the polygon
  // first, although the factory and the debug text put the region first.
  const Case cases[] = {
      {ErrorKind::IndexOutOfRange, "index out of range", "IndexOutOfRange"},
      {ErrorKind::UnknownMaterial, "unknown material", "UnknownMaterial"},
      {ErrorKind::UnknownObject, "unknown object", "UnknownObject"},
      {ErrorKind::LengthMismatch, "list length does not match the tetrahedron count", "LengthMismatch"},
      {ErrorKind::NonFiniteValue, "non-finite value", "NonFiniteValue"},
      {ErrorKind::EmptyMesh, "mesh has no tetrahedrons", "EmptyMesh"},
      {ErrorKind::NonManifoldFace, "three or more tetrahedrons share a face", "NonManifoldFace"},
      {Error::degenerate_tetrahedron(12, DegenerateKind::Flat), "tetrahedron 12 is flat",
       "DegenerateTetrahedron { tetrahedron: 12, kind: Flat }"},
      {Error::degenerate_tetrahedron(0, DegenerateKind::TooSmall), "tetrahedron 0 is too small",
       "DegenerateTetrahedron { tetrahedron: 0, kind: TooSmall }"},
      {Error::degenerate_tetrahedron(4294967295u, DegenerateKind::Inverted), "tetrahedron 4294967295 is inverted",
       "DegenerateTetrahedron { tetrahedron: 4294967295, kind: Inverted }"},
      {ErrorKind::ScaleOutOfRange, "scale outside [0.001, 1000]", "ScaleOutOfRange"},
      {Error::degenerate_region(2, 7), "polygon 7 of material region 2 is degenerate",
       "DegenerateRegion { region: 2, polygon: 7 }"},
      {ErrorKind::TimeWentBackwards, "time went backwards", "TimeWentBackwards"},
      {ErrorKind::InvalidWorkerCount, "worker count must be at least 1", "InvalidWorkerCount"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(to_string(c.error), c.display);
    EXPECT_EQ(debug_string(c.error), c.debug);
  }
}

TEST(Error, VariantNumbersAndPayloadOrder) {
  // With the first, one middle and the last kind fixed, a kind inserted before the last one shifts
  // at least one of these numbers. Two neighbours swapped between them would go unnoticed.
  EXPECT_EQ(static_cast<int>(ErrorKind::IndexOutOfRange), 0);
  EXPECT_EQ(static_cast<int>(ErrorKind::DegenerateTetrahedron), 7);
  EXPECT_EQ(static_cast<int>(ErrorKind::InvalidWorkerCount), 11);
  EXPECT_EQ(static_cast<int>(DegenerateKind::TooSmall), 0);
  EXPECT_EQ(static_cast<int>(DegenerateKind::Inverted), 2);
  const Error region = Error::degenerate_region(2, 7);
  EXPECT_EQ(region.region(), 2u);
  EXPECT_EQ(region.polygon(), 7u);
  // Both errors name tetrahedron 1, so equality has to compare the degenerate kind too.
  EXPECT_NE(Error::degenerate_tetrahedron(1, DegenerateKind::Flat),
            Error::degenerate_tetrahedron(1, DegenerateKind::Inverted));
}

TEST(InternalFault, EnsureThrowsTheFixedText) {
  EXPECT_NO_THROW(ensure(true, "never"));
  try {
    ensure(false, "every item is claimed once");
    // Reached only if ensure returns, which would otherwise let the test pass without checking
    // anything.
    FAIL() << "no fault";
  } catch (const InternalFault& fault) {
    // The message is the given text alone, with no prefix or source position added.
    EXPECT_EQ(fault.message(), "every item is claimed once");
  }
}

}  // namespace
}  // namespace vossic::error
