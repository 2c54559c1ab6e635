#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/tools/tetrahedralize/improvement/edge_set.hpp"
#include "core/tools/tetrahedralize/improvement/edge_swap/edge_swap.hpp"
#include "core/tools/tetrahedralize/improvement/swap_values.hpp"
#include "tests/core/tools/tetrahedralize/improvement/swap_fixtures.hpp"

namespace vossic::tools::tetrahedralize::improvement::edge_swap {
namespace {

using swap_fixtures::Corners;
using swap_fixtures::edge_shell;
using swap_fixtures::element_corners;
using swap_fixtures::rows_by_point;

const CancelFlag kClear{0};

// Every element validly oriented and legal.
void expect_valid(Mesh& mesh, const char* name) {
  for (std::size_t k = 0; k < mesh.volume_elements().size(); ++k) {
    VolumeElement& e = mesh.volume_element(k);
    EXPECT_LT(swap_fixtures::triple_product(mesh, e.corners), 0.0) << name;
    EXPECT_TRUE(mesh.is_legal(e)) << name;
  }
}

// The shells around a long edge (h = 1.5) swap to two tetrahedra; around a
// short one (h = 0.2) the two would be worse.
TEST(EdgeSwap, ThreeRingTable) {
  const std::vector<Corners> swapped{{3, 4, 5, 2}, {5, 4, 3, 1}};
  const std::vector<Corners> long_shell = element_corners(edge_shell(3, 1.5));
  const std::vector<Corners> short_shell = element_corners(edge_shell(3, 0.2));
  struct Case {
    const char* name;
    double h;
    ImprovementGoal goal;
    std::function<void(Mesh&)> prepare;
    std::vector<Corners> expected;
  } cases[] = {
      {"a long inner edge", 1.5, ImprovementGoal::FinalImprovement, [](Mesh&) {}, swapped},
      {"a boundary edge stays", 1.5, ImprovementGoal::FinalImprovement,
       [](Mesh& m) { m.add_surface_element({{1, 2, 3}, 1}); }, long_shell},
      {"goal 4 leaves good legal elements", 1.5, ImprovementGoal::LegalityRepair, [](Mesh&) {}, long_shell},
      {"a short edge stays", 0.2, ImprovementGoal::FinalImprovement, [](Mesh&) {}, short_shell},
      {"goal 1 recovers an open ring triangle", 0.2, ImprovementGoal::BoundaryRecovery,
       [](Mesh& m) { m.set_open_elements({{{3, 4, 5}, 1}}); }, swapped},
      {"goal 1 without open face", 0.2, ImprovementGoal::BoundaryRecovery, [](Mesh&) {}, short_shell},
  };
  for (const Case& c : cases) {
    Mesh mesh = edge_shell(3, c.h);
    c.prepare(mesh);
    const double volume = swap_fixtures::total_absolute_volume(mesh);
    ASSERT_TRUE(swap_edges(mesh, c.goal, kClear).has_value()) << c.name;
    EXPECT_EQ(element_corners(mesh), c.expected) << c.name;
    EXPECT_NEAR(swap_fixtures::total_absolute_volume(mesh), volume, 1e-12 * volume) << c.name;
    expect_valid(mesh, c.name);
  }
}

TEST(EdgeSwap, RecoveryRaisesBadnessOnlyForTheOpenFace) {
  Mesh mesh = edge_shell(3, 0.2);
  const double before = swap_values::shape_badness(mesh, {1, 2, 3, 4}) * 3;
  mesh.set_open_elements({{{3, 4, 5}, 1}});
  ASSERT_TRUE(swap_edges(mesh, ImprovementGoal::BoundaryRecovery, kClear).has_value());
  double after = 0.0;
  for (const VolumeElement& e : mesh.volume_elements()) after += swap_values::shape_badness(mesh, e.corners);
  EXPECT_GT(after, before);
  EXPECT_LT(after, 10000.0);
}

TEST(EdgeSwap, SymmetricFourRingTakesConfigurationB) {
  Mesh mesh = edge_shell(4, 2.0);
  // r0..r3 = 3..6, a = 1, b = 2: the two diagonals give equal values below the shell's.
  const std::vector<Corners> a_config{{3, 5, 2, 4}, {3, 5, 4, 1}, {3, 5, 1, 6}, {3, 5, 6, 2}};
  const std::vector<Corners> b_config{{4, 6, 3, 2}, {4, 6, 2, 5}, {4, 6, 5, 1}, {4, 6, 1, 3}};
  const double value_a = swap_values::configuration_value(mesh, a_config);
  const double value_b = swap_values::configuration_value(mesh, b_config);
  ASSERT_EQ(value_a, value_b);
  ASSERT_LT(value_a, swap_values::configuration_value(mesh, element_corners(mesh)));
  const double volume = swap_fixtures::total_absolute_volume(mesh);
  ASSERT_TRUE(swap_edges(mesh, ImprovementGoal::FinalImprovement, kClear).has_value());
  EXPECT_EQ(element_corners(mesh), b_config);
  EXPECT_NEAR(swap_fixtures::total_absolute_volume(mesh), volume, 1e-12 * volume);
  expect_valid(mesh, "four-ring");
}

TEST(EdgeSwap, FiveRingTakesTheBestFan) {
  Mesh mesh = edge_shell(5, 2.0);
  // Pull one ring point in so that one fan is clearly best.
  mesh.point(4).position *= 0.8;
  const std::vector<PointIndex> ring{3, 4, 5, 6, 7};
  std::size_t best = 0;
  double best_value = 1e300;
  for (std::size_t j = 0; j < 5; ++j) {
    double value = 0.0;
    for (const Corners& t : fans(ring, 1, 2, j)) value += swap_values::shape_badness(mesh, t);
    if (value < best_value) {
      best = j;
      best_value = value;
    }
  }
  const double volume = swap_fixtures::total_absolute_volume(mesh);
  ASSERT_TRUE(swap_edges(mesh, ImprovementGoal::FinalImprovement, kClear).has_value());
  std::vector<Corners> result = element_corners(mesh);
  std::vector<Corners> expected = fans(ring, 1, 2, best);
  ASSERT_EQ(expected.size(), 6u);
  std::sort(result.begin(), result.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(result, expected);
  EXPECT_NEAR(swap_fixtures::total_absolute_volume(mesh), volume, 1e-12 * volume);
  expect_valid(mesh, "five-ring");
}

// Around a short edge every fan of the five-ring is worse than the shell, yet
// boundary recovery takes the fan that creates an open face: the last such
// fan when several do. (r_j, r_j+2, r_j+3) lies in the fan from r_j only.
TEST(EdgeSwap, RecoveryTakesTheLastFanWithAnOpenFace) {
  const std::vector<PointIndex> ring{3, 4, 5, 6, 7};
  const auto open_face_of_fan = [&](std::size_t j) {
    return OpenElement{{ring[j], ring[(j + 2) % 5], ring[(j + 3) % 5]}, 1};
  };
  struct Case {
    const char* name;
    std::vector<std::size_t> open_fans;
    std::optional<std::size_t> expected;
  } cases[] = {
      {"no open face", {}, std::nullopt},
      {"one open face", {1}, 1},
      {"two open faces", {3, 0}, 3},
  };
  for (const Case& c : cases) {
    Mesh mesh = edge_shell(5, 0.2);
    const std::vector<Corners> shell = element_corners(mesh);
    std::vector<OpenElement> open;
    for (const std::size_t j : c.open_fans) open.push_back(open_face_of_fan(j));
    mesh.set_open_elements(std::move(open));
    const double volume = swap_fixtures::total_absolute_volume(mesh);
    ASSERT_TRUE(swap_edges(mesh, ImprovementGoal::BoundaryRecovery, kClear).has_value()) << c.name;
    std::vector<Corners> result = element_corners(mesh);
    std::vector<Corners> expected = c.expected ? fans(ring, 1, 2, *c.expected) : shell;
    std::sort(result.begin(), result.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(result, expected) << c.name;
    EXPECT_NEAR(swap_fixtures::total_absolute_volume(mesh), volume, 1e-12 * volume) << c.name;
    expect_valid(mesh, c.name);
  }
}

// The rows the swaps read: the live elements at the start in element
// order, then what was recorded later, repeats and stale entries included;
// a point beyond the mesh is an internal fault.
TEST(EdgeSwap, ElementRowsTable) {
  struct Case {
    const char* name;
    bool third_deleted;
    std::function<void(Mesh&, swap_values::ElementRows&)> sweep;
    std::vector<std::vector<ElementIndex>> expected;  // entry k − 1 for point k
  };
  const auto nothing = [](Mesh&, swap_values::ElementRows&) {};
  const std::vector<Case> cases{
      {"nothing recorded", false, nothing, {{0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}, {0, 4}, {0, 1}, {1, 2}, {2, 3}, {3, 4}}},
      {"rewritten and appended",
       false,
       [](Mesh& mesh, swap_values::ElementRows& rows) {
         swap_values::write_element(mesh, rows, 1, {1, 3, 5, 7}, 1);
         swap_values::append_element(mesh, rows, {2, 4, 6, 7}, 1);
       },
       {{0, 1, 2, 3, 4, 1}, {0, 1, 2, 3, 4, 5}, {0, 4, 1}, {0, 1, 5}, {1, 2, 1}, {2, 3, 5}, {3, 4, 1, 5}}},
      {"deleted at the start",
       true,
       [](Mesh& mesh, swap_values::ElementRows& rows) { swap_values::record(rows, mesh, 2); },
       {{0, 1, 3, 4, 2}, {0, 1, 3, 4, 2}, {0, 4}, {0, 1}, {1, 2}, {3, 2}, {3, 4}}},
  };
  for (const Case& c : cases) {
    Mesh mesh = edge_shell(5, 1.0);
    mesh.volume_element(2).deleted = c.third_deleted;
    swap_values::ElementRows rows(mesh);
    c.sweep(mesh, rows);
    for (PointIndex k = 1; k <= mesh.points().size(); ++k) {
      std::vector<ElementIndex> read;
      rows.for_each(k, [&](ElementIndex e) { read.push_back(e); });
      EXPECT_EQ(read, c.expected[k - 1]) << c.name << ", point " << k;
    }
    const auto beyond = static_cast<PointIndex>(mesh.points().size() + 1);
    EXPECT_THROW(rows.for_each(beyond, [](ElementIndex) {}), error::InternalFault) << c.name;
    EXPECT_THROW(rows.push(0, 0), error::InternalFault) << c.name;
  }
}

// A sweep hands its rows on only when they are the rows a fresh build would
// file on the mesh it leaves: no swap, and a compression that moved nothing.
TEST(EdgeSwap, HandsOnItsRowsOnlyWhenNothingChanged) {
  struct Case {
    const char* name;
    double h;
    bool first_deleted;
    bool handed;
  } cases[] = {
      {"a short shell stays", 0.2, false, true},
      {"a long shell swaps", 1.5, false, false},
      {"a deleted element is compressed away", 0.2, true, false},
  };
  for (const Case& c : cases) {
    Mesh mesh = edge_shell(3, c.h);
    mesh.volume_element(0).deleted = c.first_deleted;
    std::optional<swap_values::ElementRows> rows;
    ASSERT_TRUE(swap_edges(mesh, ImprovementGoal::FinalImprovement, kClear, rows).has_value()) << c.name;
    ASSERT_EQ(rows.has_value(), c.handed) << c.name;
    if (!rows) continue;
    EXPECT_EQ(rows_by_point(*rows, mesh), rows_by_point(swap_values::ElementRows(mesh), mesh)) << c.name;
  }
}

// The repair's sweep with a memo gives the mesh a sweep without one gives,
// keeps exactly the shells it refused, and gives the same again once they
// are kept: flat and needle shells are weighed (their badness is far above
// the good-enough bound), the others passed over.
TEST(EdgeSwap, TheRepairsMemoKeepsTheShellsRefused) {
  struct Case {
    int n;
    double h;
  } cases[] = {{3, 0.001}, {4, 0.001}, {5, 0.001}, {3, 30.0}, {4, 30.0}, {5, 30.0}, {3, 0.2}, {4, 1.5}};
  for (const Case& c : cases) {
    const std::string name = std::to_string(c.n) + " around h = " + std::to_string(c.h);
    const Mesh start = edge_shell(c.n, c.h);
    Mesh plain = start;
    ASSERT_TRUE(swap_edges(plain, ImprovementGoal::LegalityRepair, kClear).has_value()) << name;
    const bool swapped = element_corners(plain) != element_corners(start);
    const bool weighed = swap_values::shape_badness(start, start.volume_element(0).corners) >= swap_values::kGoodEnough;
    badness_memo::BadnessMemo::ShellKey key{1, 2};
    for (const Corners& corners : element_corners(start)) key.insert(key.end(), corners.begin(), corners.end());
    badness_memo::BadnessMemo memo;
    for (int sweep = 0; sweep < 2; ++sweep) {
      Mesh mesh = start;
      memo.refresh(mesh);
      std::optional<swap_values::ElementRows> rows;
      ASSERT_TRUE(swap_edges(mesh, ImprovementGoal::LegalityRepair, kClear, rows, &memo).has_value()) << name;
      EXPECT_EQ(element_corners(mesh), element_corners(plain)) << name << ", sweep " << sweep;
      EXPECT_EQ(memo.refused_shell(key), weighed && !swapped) << name << ", sweep " << sweep;
    }
  }
}

TEST(EdgeSwap, ASetFlagStopsBeforeAnyChange) {
  Mesh mesh = edge_shell(3, 1.5);
  const auto before = element_corners(mesh);
  const CancelFlag set{1};
  const auto result = swap_edges(mesh, ImprovementGoal::FinalImprovement, set);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().code(), VolumeMeshingErrorCode::Cancelled);
  EXPECT_EQ(element_corners(mesh), before);
}

TEST(EdgeSwap, AThreeShellWithoutThirdRingPointIsAnIllegalState) {
  Mesh mesh = swap_fixtures::ring_points(4, 1.5);
  // The first element repeats a corner, and no other holds it.
  swap_fixtures::add_element(mesh, {1, 2, 3, 3});
  swap_fixtures::add_element(mesh, {1, 2, 4, 5});
  swap_fixtures::add_element(mesh, {1, 2, 5, 6});
  const auto result = swap_edges(mesh, ImprovementGoal::FinalImprovement, kClear);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), VolumeMeshingError::internal("Illegal state observed in SwapImprove"));
}

// The tried-edge set answers from the first insert on, through the growth
// of its slots, with and without room made up front; (a, b) and (b, a) are
// different keys, as are edges that share a hash slot's neighbourhood.
TEST(EdgeSet, RemembersEveryEdgeThroughGrowth) {
  for (const std::size_t room : {std::size_t{0}, std::size_t{3000}}) {
    edge_set::EdgeSet set;
    set.reserve(room);
    for (PointIndex a = 1; a <= 60; ++a) {
      for (PointIndex b = a + 1; b <= 60; ++b) EXPECT_FALSE(set.insert(a, b)) << a << " " << b;
    }
    for (PointIndex a = 1; a <= 60; ++a) {
      for (PointIndex b = a + 1; b <= 60; ++b) EXPECT_TRUE(set.insert(a, b)) << a << " " << b;
    }
    EXPECT_FALSE(set.insert(2, 1));
    EXPECT_TRUE(set.insert(2, 1));
    EXPECT_FALSE(set.insert(0xFFFFFFFEu, 0xFFFFFFFFu));
    EXPECT_TRUE(set.insert(0xFFFFFFFEu, 0xFFFFFFFFu));
  }
}

// The swaps' sum up to a bound: below it, the full sum bit for bit; at or
// past it, a value that reaches the bound and stays at most the full sum,
// whether it stopped at a partial sum or at the least the rest could add,
// and above the bound where the rest is trusted.
TEST(SwapValues, BadnessSumReachingStopsBetweenBoundAndFullSum) {
  Mesh mesh = edge_shell(7, 0.3);
  mesh.point(5).position *= 0.6;
  const std::vector<Corners> fan = fans({3, 4, 5, 6, 7, 8, 9}, 1, 2, 2);
  const double full = swap_values::badness_sum(mesh, fan);
  const double first = swap_values::shape_badness(mesh, fan[0]);
  ASSERT_GT(full, 10.0);
  struct Case {
    double bound;
    bool below;
  };
  const Case cases[] = {
      {full * 2.0, true},  {std::nextafter(full, INFINITY), true}, {1e13, true},      {full, false},
      {full * 0.999, false}, {first + 0.5, false},                  {first * 0.5, false}, {0.0, false},
  };
  for (const Case& c : cases) {
    const double value = swap_values::badness_sum_reaching(mesh, fan, c.bound);
    if (c.below) {
      EXPECT_EQ(value, full) << c.bound;
    } else {
      EXPECT_GE(value, c.bound) << c.bound;
      EXPECT_LE(value, full) << c.bound;
    }
  }
}

}  // namespace
}  // namespace vossic::tools::tetrahedralize::improvement::edge_swap
