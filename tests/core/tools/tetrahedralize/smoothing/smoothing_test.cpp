#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/error/internal_fault.hpp"
#include "core/tools/tetrahedralize/kernel/badness.hpp"
#include "core/tools/tetrahedralize/optimization/quasi_newton.hpp"
#include "core/tools/tetrahedralize/smoothing/smoothing.hpp"
#include "tests/core/tools/tetrahedralize/star_fixtures.hpp"

namespace vossic::tools::tetrahedralize::smoothing {
namespace {

using star_fixtures::octahedron_star;
using star_fixtures::triple_product;

const CancelFlag kClear{0};
constexpr PointIndex kCentre = 7;

std::vector<double> element_badness(const Mesh& mesh) {
  std::vector<double> values;
  for (const VolumeElement& e : mesh.volume_elements()) values.push_back(badness::element_badness(mesh, e.corners, -1.0));
  return values;
}

std::vector<Vector3> positions(const Mesh& mesh) {
  std::vector<Vector3> p;
  for (const MeshPoint& point : mesh.points()) p.push_back(point.position);
  return p;
}

TEST(SmoothPoints, OnlySurfacePointsLeaveTheMeshBitIdentical) {
  Mesh mesh = octahedron_star({0.3, 0.2, -0.1});
  mesh.point(kCentre).point_type = PointType::OneSurface;
  const auto before = positions(mesh);
  ASSERT_TRUE(smooth_points(mesh, kClear).has_value());
  EXPECT_EQ(positions(mesh), before);
}

TEST(SmoothPoints, ACentredPointStaysWithinATinyFractionOfItsSize) {
  Mesh mesh = octahedron_star({0, 0, 0});
  ASSERT_TRUE(smooth_points(mesh, kClear).has_value());
  EXPECT_LT(mesh.position(kCentre).length(), 1e-8);
}

TEST(SmoothPoints, APulledInnerPointMovesBackAndNoBadnessRises) {
  Mesh mesh = octahedron_star({0.45, 0.3, -0.2});
  const auto before = element_badness(mesh);
  const double distance = mesh.position(kCentre).length();
  ASSERT_TRUE(smooth_points(mesh, kClear).has_value());
  EXPECT_LT(mesh.position(kCentre).length(), 0.1 * distance);
  const auto after = element_badness(mesh);
  double sum_before = 0.0, sum_after = 0.0;
  for (std::size_t e = 0; e < before.size(); ++e) {
    sum_before += before[e];
    sum_after += after[e];
  }
  EXPECT_LT(sum_after, sum_before);
  // The worst element improves most; with a point pulled this far every
  // element ends no worse than the worst one started.
  for (const double b : after) EXPECT_LE(b, *std::max_element(before.begin(), before.end()));
}

// The objective keeps the squared lengths of the edges that do not move;
// its value must stay the star's badness sum bit for bit, or smoothing
// would move points differently.
TEST(PointBadness, ValueIsTheStarsBadnessSumBitForBit) {
  const Mesh mesh = octahedron_star({0.45, 0.3, -0.2});
  std::vector<ElementIndex> star(mesh.volume_elements().size());
  for (std::size_t e = 0; e < star.size(); ++e) star[e] = static_cast<ElementIndex>(e);
  const PointBadness objective(mesh, star, kCentre, 1.0);
  for (const Vector3& offset : {Vector3{}, Vector3{-0.45, -0.3, 0.2}, Vector3{0.1, -1e-7, 0.3}, Vector3{3, 0, 0}}) {
    double sum = 0.0;
    for (const VolumeElement& e : mesh.volume_elements()) {
      std::array<Vector3, 4> corners;
      for (int k = 0; k < 4; ++k) {
        corners[k] = e.corners[k] == kCentre ? mesh.position(kCentre) + offset : mesh.position(e.corners[k]);
      }
      sum += badness::tetrahedron_badness(corners, -1.0);
    }
    EXPECT_EQ(objective.value(offset), sum);
  }
}

// The objective evaluates four elements at a time, grouped by the slot that
// holds the point; value and gradient must still be the scalar sums in the
// star's order bit for bit: the point in every slot, groups that fill no
// block, one block or more than one, and an element that holds the point
// twice.
TEST(PointBadness, ValueAndGradientAreTheStarsSumsBitForBitWhateverTheSlot) {
  Mesh mesh = octahedron_star({0.45, 0.3, -0.2});
  // Even permutations that move the last corner to slot 0, 1 or 2.
  for (std::size_t e = 0; e < mesh.volume_elements().size(); ++e) {
    auto& c = mesh.volume_element(e).corners;
    switch (e % 3) {
      case 0: c = {c[3], c[2], c[1], c[0]}; break;
      case 1: c = {c[2], c[3], c[0], c[1]}; break;
      default: c = {c[1], c[0], c[3], c[2]}; break;
    }
  }
  const std::size_t regular = mesh.volume_elements().size();
  VolumeElement twice;
  twice.corners = {1, kCentre, 3, kCentre};
  mesh.add_volume_element(twice);
  std::vector<ElementIndex> all(regular);
  for (std::size_t e = 0; e < regular; ++e) all[e] = static_cast<ElementIndex>(e);
  std::vector<ElementIndex> all_twice = all;
  all_twice.insert(all_twice.end(), all.begin(), all.end());
  std::vector<ElementIndex> with_twice = all;
  with_twice.push_back(static_cast<ElementIndex>(regular));
  const std::vector<ElementIndex> all_but_last(all.begin(), all.end() - 1);
  for (const auto& star : {all, all_twice, all_but_last, with_twice}) {
    const PointBadness objective(mesh, star, kCentre, 1.0);
    for (const Vector3& offset : {Vector3{}, Vector3{-0.45, -0.3, 0.2}, Vector3{0.1, -1e-7, 0.3}, Vector3{3, 0, 0}}) {
      double sum = 0.0;
      Vector3 gradient;
      for (const ElementIndex e : star) {
        const auto& ids = mesh.volume_element(e).corners;
        std::array<Vector3, 4> corners;
        for (int k = 0; k < 4; ++k) corners[k] = ids[k] == kCentre ? mesh.position(kCentre) + offset : mesh.position(ids[k]);
        sum += badness::tetrahedron_badness(corners, -1.0);
        for (int k = 0; k < 4; ++k) {
          if (ids[k] == kCentre) gradient += badness::tetrahedron_badness_gradient(corners, k, -1.0).gradient;
        }
      }
      EXPECT_EQ(objective.value(offset), sum);
      EXPECT_EQ(objective.gradient_at(offset), gradient);
      const auto [value, both_gradient] = objective.value_and_gradient(offset);
      EXPECT_EQ(value, sum);
      EXPECT_EQ(both_gradient, gradient);
      // The floor stands only for a sum at or above it; an element holding
      // the point twice always gets the full sum.
      const PointBadness bounded(mesh, star, kCentre, 1.0, true);
      EXPECT_EQ(bounded.gradient_at(offset), gradient);
      const double or_floor = bounded.value_or_floor(offset);
      if (sum < bounded.floor_value() || star == with_twice) {
        EXPECT_EQ(or_floor, sum);
      } else {
        EXPECT_EQ(or_floor, bounded.floor_value());
      }
    }
  }
}

// One objective is laid out again for every point of a sweep, over blocks
// left from larger and smaller stars: it must give the bits of an objective
// made for the star alone.
TEST(PointBadness, AnObjectiveLaidOutAgainGivesTheBitsOfAFreshOne) {
  Mesh mesh = octahedron_star({0.45, 0.3, -0.2});
  for (std::size_t e = 0; e < mesh.volume_elements().size(); ++e) {
    auto& c = mesh.volume_element(e).corners;
    if (e % 2 == 0) c = {c[3], c[2], c[1], c[0]};
  }
  const std::size_t regular = mesh.volume_elements().size();
  VolumeElement twice;
  twice.corners = {kCentre, 2, kCentre, 5};
  mesh.add_volume_element(twice);
  std::vector<ElementIndex> all(regular);
  for (std::size_t e = 0; e < regular; ++e) all[e] = static_cast<ElementIndex>(e);
  std::vector<ElementIndex> twice_over = all;
  twice_over.insert(twice_over.end(), all.begin(), all.end());
  twice_over.push_back(static_cast<ElementIndex>(regular));
  const std::vector<ElementIndex> odd{1, 3, 5};
  const std::vector<ElementIndex> one{6};
  PointBadness reused(mesh, twice_over, kCentre, 1.0, true);
  for (const auto& star : {one, all, odd, twice_over, one}) {
    reused.assign(mesh, star, kCentre, 1.0, true);
    const PointBadness fresh(mesh, star, kCentre, 1.0, true);
    for (const Vector3& offset : {Vector3{}, Vector3{-0.45, -0.3, 0.2}, Vector3{0.1, -1e-7, 0.3}}) {
      EXPECT_EQ(reused.value(offset), fresh.value(offset));
      EXPECT_EQ(reused.gradient_at(offset), fresh.gradient_at(offset));
      EXPECT_EQ(reused.value_or_floor(offset), fresh.value_or_floor(offset));
    }
  }
}

// A corner number that names no point is a broken mesh, caught before any
// position is read.
TEST(PointBadness, ACornerNumberOutOfRangeIsAnInternalFault) {
  for (const PointIndex wrong : {PointIndex{0}, PointIndex{8}, PointIndex{0xffffffff}}) {
    Mesh mesh = octahedron_star({0.1, 0.0, 0.0});
    mesh.volume_element(3).corners[1] = wrong;
    const std::vector<ElementIndex> star{2, 3};
    EXPECT_THROW(PointBadness(mesh, star, kCentre, 1.0), error::InternalFault);
  }
}

// Forwards to a point's objective, with or without its floor, and counts the
// values the floor stood in for.
class FloorSwitch final : public optimization::ObjectiveFunction {
 public:
  FloorSwitch(const PointBadness& objective, bool with_floor) : objective_(objective), with_floor_(with_floor) {}

  std::pair<double, Vector3> value_and_gradient(const Vector3& x) const override {
    return objective_.value_and_gradient(x);
  }
  std::pair<double, double> value_and_derivative(const Vector3& x, const Vector3& direction) const override {
    return objective_.value_and_derivative(x, direction);
  }
  bool gradient_is_negligible(double value, double norm) const override {
    return objective_.gradient_is_negligible(value, norm);
  }
  bool derivative_is_gradient_along() const override { return true; }
  double value_at(const Vector3& x) const override { return objective_.value_at(x); }
  Vector3 gradient_at(const Vector3& x) const override { return objective_.gradient_at(x); }
  double floor_value() const override {
    return with_floor_ ? objective_.floor_value() : optimization::ObjectiveFunction::floor_value();
  }
  double value_or_floor(const Vector3& x) const override {
    if (!with_floor_) return objective_.value_at(x);
    const double value = objective_.value_or_floor(x);
    if (value == objective_.floor_value() && value != objective_.value_at(x)) ++stood_in;
    return value;
  }

  mutable int stood_in = 0;

 private:
  const PointBadness& objective_;
  bool with_floor_;
};

// The line search lets the floor stand in for a value only where the value
// itself would lead to the same next step: the minimiser must end on the
// same bits with and without it, including from starts whose long first
// steps invert elements.
TEST(PointBadness, TheMinimiserEndsOnTheSameBitsWithTheFloorAsWithout) {
  int stood_in = 0;
  for (const Vector3& start : {Vector3{0.45, 0.3, -0.2}, Vector3{0.9, 0.05, 0.0}, Vector3{0.2, -0.85, 0.1}}) {
    const Mesh mesh = octahedron_star(start);
    std::vector<ElementIndex> star(mesh.volume_elements().size());
    for (std::size_t e = 0; e < star.size(); ++e) star[e] = static_cast<ElementIndex>(e);
    for (const double size : {0.05, 1.0, 10.0}) {
      const PointBadness objective(mesh, star, kCentre, size, true);
      const FloorSwitch with(objective, true);
      const FloorSwitch without(objective, false);
      const double f0 = objective.value({});
      const Vector3 g0 = objective.gradient_at({});
      const Vector3 x_with = optimization::quasi_newton::minimize_from(with, {}, f0, g0, 20, size);
      const Vector3 x_without = optimization::quasi_newton::minimize_from(without, {}, f0, g0, 20, size);
      EXPECT_EQ(x_with, x_without);
      stood_in += with.stood_in;
    }
  }
  // The starts are chosen so that the floor does stand in.
  EXPECT_GT(stood_in, 0);
}

TEST(SmoothPoints, APointOutsideItsStarIsBroughtIntoTheKernel) {
  Mesh mesh = octahedron_star({1.5, 0.2, 0.1});
  ASSERT_TRUE(smooth_points(mesh, kClear).has_value());
  for (const VolumeElement& e : mesh.volume_elements()) EXPECT_LT(triple_product(mesh, e.corners), 0.0);
  EXPECT_LT(mesh.position(kCentre).length(), 0.1);
}

TEST(SmoothPoints, AStarWithoutKernelLeavesThePoint) {
  Mesh mesh = octahedron_star({0.1, 0, 0});
  // Folding two opposite corners through the centre leaves no kernel.
  mesh.point(1).position = {-2, 0, 0};
  mesh.point(2).position = {2, 0, 0};
  const auto before = positions(mesh);
  ASSERT_TRUE(smooth_points(mesh, kClear).has_value());
  EXPECT_EQ(positions(mesh), before);
}

TEST(SmoothPoints, AFlagSetFirstStopsWithNothingMoved) {
  Mesh mesh = octahedron_star({0.45, 0.3, -0.2});
  const auto before = positions(mesh);
  const CancelFlag set{1};
  const auto result = smooth_points(mesh, set);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().code(), VolumeMeshingErrorCode::Cancelled);
  EXPECT_EQ(positions(mesh), before);
}

TEST(PointSizes, WithoutALocalSizeTheLargestCubeRootOfTheElementVolumes) {
  Mesh mesh = octahedron_star({0.5, 0, 0});
  const auto sizes = point_sizes(mesh);
  ASSERT_EQ(sizes.size(), 7u);
  // The elements at +x have volume 0.5/6, those at −x 1.5/6.
  EXPECT_DOUBLE_EQ(sizes[0], std::cbrt(0.5 / 6.0));
  EXPECT_DOUBLE_EQ(sizes[1], std::cbrt(1.5 / 6.0));
  EXPECT_DOUBLE_EQ(sizes[kCentre - 1], std::cbrt(1.5 / 6.0));
}

TEST(PointSizes, AnInvertedElementRaisesNothing) {
  Mesh mesh = octahedron_star({1.5, 0, 0});
  const auto sizes = point_sizes(mesh);
  // The +x elements are inverted; the +x corner only sees them.
  EXPECT_EQ(sizes[0], 0.0);
  EXPECT_DOUBLE_EQ(sizes[1], std::cbrt(2.5 / 6.0));
}

}  // namespace
}  // namespace vossic::tools::tetrahedralize::smoothing
