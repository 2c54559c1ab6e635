#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/tools/tetrahedralize/improvement/face_swap.hpp"
#include "tests/core/tools/tetrahedralize/improvement/swap_fixtures.hpp"

namespace vossic::tools::tetrahedralize::improvement::face_swap {
namespace {

using swap_fixtures::Corners;
using swap_fixtures::element_corners;

const CancelFlag kClear{0};

// Two tetrahedra on the ring triangle (3, 4, 5) with apexes b = 2 above and
// a = 1 below, and a point 6 off to the side that no element uses.
Mesh two_on_a_face(double h) {
  Mesh mesh = swap_fixtures::ring_points(3, h);
  mesh.add_point({5, 5, 5});
  swap_fixtures::add_element(mesh, {3, 4, 5, 2});
  swap_fixtures::add_element(mesh, {5, 4, 3, 1});
  return mesh;
}

// Flat pairs (h = 0.3) improve as three around the edge (1, 2); taller ones
// (h = 0.5) do not, unless that edge is a boundary edge.
TEST(FaceSwap, Table) {
  const std::vector<Corners> three{{3, 4, 1, 2}, {4, 5, 1, 2}, {5, 3, 1, 2}};
  struct Case {
    const char* name;
    double h;
    ImprovementGoal goal;
    std::function<void(Mesh&)> prepare;
    bool swaps;
  } cases[] = {
      {"a flat pair", 0.3, ImprovementGoal::FinalImprovement, [](Mesh&) {}, true},
      {"a surface face stays", 0.3, ImprovementGoal::FinalImprovement,
       [](Mesh& m) {
         m.add_surface_element({{3, 5, 4}, 1});
         m.calculate_surfaces_of_node();
       },
       false},
      {"goal 4 leaves good legal elements", 0.3, ImprovementGoal::LegalityRepair, [](Mesh&) {}, false},
      {"a tall pair", 0.5, ImprovementGoal::FinalImprovement, [](Mesh&) {}, false},
      {"a tall pair around a boundary edge", 0.5, ImprovementGoal::FinalImprovement,
       [](Mesh& m) { m.add_surface_element({{1, 2, 6}, 1}); }, true},
  };
  for (const Case& c : cases) {
    Mesh mesh = two_on_a_face(c.h);
    c.prepare(mesh);
    const auto before = element_corners(mesh);
    const double volume = swap_fixtures::total_absolute_volume(mesh);
    ASSERT_TRUE(swap_faces(mesh, c.goal, kClear).has_value()) << c.name;
    EXPECT_EQ(element_corners(mesh), c.swaps ? three : before) << c.name;
    EXPECT_NEAR(swap_fixtures::total_absolute_volume(mesh), volume, 1e-12 * volume) << c.name;
    for (std::size_t k = 0; k < mesh.volume_elements().size(); ++k) {
      VolumeElement& e = mesh.volume_element(k);
      EXPECT_LT(swap_fixtures::triple_product(mesh, e.corners), 0.0) << c.name;
      EXPECT_TRUE(mesh.is_legal(e)) << c.name;
    }
  }
}

// A degenerate neighbour (a corner repeated) has no corner off the shared
// face: the face is left as it is rather than swapped towards point 0.
TEST(FaceSwap, ANeighbourThatRepeatsACornerOffersNoSwap) {
  Mesh mesh = swap_fixtures::ring_points(3, 0.3);
  swap_fixtures::add_element(mesh, {3, 4, 5, 2});
  swap_fixtures::add_element(mesh, {5, 4, 3, 3});
  const auto before = element_corners(mesh);
  ASSERT_TRUE(swap_faces(mesh, ImprovementGoal::FinalImprovement, kClear).has_value());
  EXPECT_EQ(element_corners(mesh), before);
}

TEST(FaceSwap, ASetFlagStopsBeforeAnyChange) {
  Mesh mesh = two_on_a_face(0.3);
  const auto before = element_corners(mesh);
  const CancelFlag set{1};
  const auto result = swap_faces(mesh, ImprovementGoal::FinalImprovement, set);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().code(), VolumeMeshingErrorCode::Cancelled);
  EXPECT_EQ(element_corners(mesh), before);
  Mesh empty;
  EXPECT_TRUE(swap_faces(empty, ImprovementGoal::FinalImprovement, set).has_value());
}

}  // namespace
}  // namespace vossic::tools::tetrahedralize::improvement::face_swap
