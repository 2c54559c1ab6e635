/*
 * Checks how from turns tetrahedralization errors into a Failure, first for bare error values and
 * then for a TetrahedralizeFailure, whose two numbers have to arrive beside the status and
 * message.
 */
#include "ffi/failure/tetrahedralize_error.hpp"

#include <gtest/gtest.h>

namespace vossic::ffi::failure {
namespace {

TEST(Failure, TetrahedralizeErrorsMapOntoTheirStatuses) {
  using tools::tetrahedralize::cage_meshing::TetrahedralizeError;
  struct Case {
    TetrahedralizeError error;
    Failure expected;
  };
  // These rows leave out the last two members of Failure, so a bare error must come back with both
  // at their defaults.
  const Case cases[] = {
      {TetrahedralizeError::BadScales, {24, "bad scales"}},
      {TetrahedralizeError::Cancelled, {18, "cancelled"}},
      {TetrahedralizeError::MeshingFailed, {25, "meshing failed"}},
      {TetrahedralizeError::NoTetrahedrons, {26, "no tetrahedrons"}},
      {TetrahedralizeError::InvalidCage, {27, "cage not closed, outward and free of self-intersections"}},
      {TetrahedralizeError::EdgeLengthTooSmall, {19, "maximum edge length too small for the volume"}},
  };
  for (const Case& c : cases) EXPECT_EQ(from(c.error), c.expected) << c.expected.message;
}

TEST(Failure, TetrahedralizeRefusalsKeepTheirDetails) {
  using tools::tetrahedralize::cage_meshing::FailedStage;
  using tools::tetrahedralize::cage_meshing::TetrahedralizeError;
  using tools::tetrahedralize::cage_meshing::TetrahedralizeFailure;
  EXPECT_EQ(from(TetrahedralizeFailure{TetrahedralizeError::InvalidCage, 3, 7}),
            (Failure{27, "cage not closed, outward and free of self-intersections", 3, 7}));
  // The stage travels as a number in the first detail: FinalCheck has to arrive as 5, with the 12
  // passed beside it second.
  EXPECT_EQ(from(TetrahedralizeFailure::meshing_failed(FailedStage::FinalCheck, 12)),
            (Failure{25, "meshing failed", 5, 12}));
}

}  // namespace
}  // namespace vossic::ffi::failure
