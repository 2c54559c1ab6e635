#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <ranges>
#include <vector>

#include "core/geometry/exact_orientation.hpp"
#include "core/tools/tetrahedralize/refill/cavity_refill.hpp"
#include "tests/core/tools/tetrahedralize/fixtures.hpp"

namespace vossic::tools::tetrahedralize::volume_meshing {
namespace {

using Face = std::array<PointIndex, 3>;

// The prism over a U-shaped outline (x, y in [0, 3], the notch [1, 2] × [1, 3])
// from z = 0 to 1: no point sees all of it from inside.
Mesh u_prism_surface() {
  const double outline[8][2] = {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}};
  Mesh mesh;
  for (const double z : {0.0, 1.0}) {
    for (const auto& q : outline) mesh.add_point({q[0], q[1], z});
  }
  mesh.add_face_descriptor({1, 0});
  // The outline's triangles, counter-clockwise from above (0-based).
  const int cap[6][3] = {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {0, 4, 5}, {0, 5, 7}, {5, 6, 7}};
  for (const auto& t : cap) {
    const auto b = [](int k) { return static_cast<PointIndex>(k + 1); };
    const auto top = [](int k) { return static_cast<PointIndex>(k + 9); };
    mesh.add_surface_element({{b(t[0]), b(t[2]), b(t[1])}, 1});
    mesh.add_surface_element({{top(t[0]), top(t[1]), top(t[2])}, 1});
  }
  for (PointIndex k = 1; k <= 8; ++k) {
    const PointIndex next = k % 8 + 1;
    mesh.add_surface_element({{k, next, next + 8}, 1});
    mesh.add_surface_element({{k, next + 8, k + 8}, 1});
  }
  return mesh;
}

// The U prism and, beside it, the unit cube at x = 5: two cavities, the one
// no point sees first.
Mesh u_prism_beside_cube() {
  Mesh mesh = u_prism_surface();
  const auto first = static_cast<PointIndex>(mesh.points().size());
  const Mesh cube = test_fixtures::cube_surface({5, 0, 0});
  for (const MeshPoint& p : cube.points()) mesh.add_point(p.position);
  for (const auto& t : test_fixtures::cube_triangles()) {
    mesh.add_surface_element({{t[0] + first, t[1] + first, t[2] + first}, 1});
  }
  return mesh;
}

// The cube cut into twelve tetrahedra from its centre, less the first
// `left_open` of them.
Mesh cube_star(std::size_t left_open = 0) {
  Mesh mesh = test_fixtures::cube_surface();
  const PointIndex centre = mesh.add_point({0.5, 0.5, 0.5});
  for (const auto& t : test_fixtures::cube_triangles() | std::views::drop(left_open)) {
    mesh.add_volume_element({.corners = {t[0], t[1], t[2], centre}, .domain = 1});
  }
  return mesh;
}

constexpr std::size_t kAny = static_cast<std::size_t>(-1);

struct Outcome {
  std::size_t open = 0;
  std::size_t elements = 0;  // kAny in an expectation: not checked
  std::size_t invalid = 0;
  std::size_t faces_used_more_than_twice = 0;
  double volume = 0.0;
};

Outcome refilled(Mesh mesh, bool stop_at_open = false) {
  mesh.calculate_surfaces_of_node();
  refill_cavities(mesh, 1, stop_at_open);
  Outcome o;
  o.open = mesh.open_elements().size();
  std::map<Face, int> uses;
  for (const VolumeElement& e : mesh.volume_elements()) {
    if (e.deleted) continue;
    ++o.elements;
    const auto& c = e.corners;
    o.invalid += geometry::exact_orientation::is_validly_oriented(mesh.position(c[0]), mesh.position(c[1]),
                                                                  mesh.position(c[2]), mesh.position(c[3]))
                     ? 0
                     : 1;
    o.volume -= test_fixtures::triple_product(mesh, c) / 6.0;
    for (const auto& f : mesh::elements::kFaces) {
      Face key{c[f[0]], c[f[1]], c[f[2]]};
      std::sort(key.begin(), key.end());
      ++uses[key];
    }
  }
  for (const auto& [key, n] : uses) o.faces_used_more_than_twice += n > 2 ? 1 : 0;
  return o;
}

TEST(RefillCavities, ClosesWhatOnePointSeesAndLeavesTheRest) {
  Mesh doubled = cube_star();
  doubled.add_volume_element(doubled.volume_elements().front());
  struct Case {
    const char* name;
    Mesh mesh;
    Outcome expected;
  } cases[] = {
      // The whole cube is one cavity, seen from inside by its centre.
      {"empty cube", test_fixtures::cube_surface(), {0, 12, 0, 0, 1.0}},
      // An element given twice overlaps itself: both copies go and the hole
      // they leave is filled again.
      {"doubled element", std::move(doubled), {0, kAny, 0, 0, 1.0}},
      // No point sees every face and no element lies behind them to take
      // in: the cavity stays open and nothing is added.
      {"empty U prism", u_prism_surface(), {28, 0, 0, 0, 0.0}},
  };
  for (Case& c : cases) {
    const Outcome o = refilled(std::move(c.mesh));
    EXPECT_EQ(o.open, c.expected.open) << c.name;
    if (c.expected.elements != kAny) {
      EXPECT_EQ(o.elements, c.expected.elements) << c.name;
    }
    EXPECT_EQ(o.invalid, 0u) << c.name;
    EXPECT_EQ(o.faces_used_more_than_twice, 0u) << c.name;
    EXPECT_NEAR(o.volume, c.expected.volume, 1e-12) << c.name;
  }
}

// A refill kept only when every cavity closes stops at the first one left
// open; otherwise the later ones are still filled.
TEST(RefillCavities, StopsAtTheFirstCavityLeftOpenOnlyWhenAsked) {
  const Outcome going_on = refilled(u_prism_beside_cube());
  EXPECT_EQ(going_on.open, 28u);
  EXPECT_EQ(going_on.elements, 12u);
  EXPECT_NEAR(going_on.volume, 1.0, 1e-12);
  const Outcome stopped = refilled(u_prism_beside_cube(), true);
  EXPECT_EQ(stopped.open, 40u);
  EXPECT_EQ(stopped.elements, 0u);
}

// Two pyramids of the cube's star left open, on its bottom and top faces,
// meet only at the centre: no point sees the faces of both from inside, but
// the cavity does once it takes in the elements between them.
TEST(RefillCavities, TakesInElementsBehindTheFacesItsPointDoesNotSee) {
  Mesh mesh = cube_star(4);
  const Outcome o = refilled(std::move(mesh));
  EXPECT_EQ(o.open, 0u);
  EXPECT_EQ(o.invalid, 0u);
  EXPECT_EQ(o.faces_used_more_than_twice, 0u);
  EXPECT_NEAR(o.volume, 1.0, 1e-12);
}

// A caller that has just found the open elements (as a front pass leaves
// them) gets the same refill without their second search, also where
// deleted elements make the refill find them again.
TEST(RefillCavities, OpenElementsFoundByTheCallerGiveTheSameRefill) {
  Mesh doubled = cube_star();
  doubled.add_volume_element(doubled.volume_elements().front());
  const Mesh opened = cube_star(4);
  const Mesh meshes[] = {test_fixtures::cube_surface(), doubled, opened, u_prism_beside_cube()};
  for (const Mesh& start : meshes) {
    Mesh again = start;
    again.calculate_surfaces_of_node();
    refill_cavities(again, 1);
    Mesh current = start;
    current.calculate_surfaces_of_node();
    current.find_open_elements(1);
    refill_cavities(current, 1, false, true);
    ASSERT_EQ(current.points().size(), again.points().size());
    for (PointIndex k = 1; k <= again.points().size(); ++k) EXPECT_EQ(current.position(k), again.position(k));
    ASSERT_EQ(current.volume_elements().size(), again.volume_elements().size());
    for (std::size_t e = 0; e < again.volume_elements().size(); ++e) {
      EXPECT_EQ(current.volume_element(e).corners, again.volume_element(e).corners);
    }
    ASSERT_EQ(current.open_elements().size(), again.open_elements().size());
    for (std::size_t i = 0; i < again.open_elements().size(); ++i) {
      EXPECT_EQ(current.open_elements()[i].corners, again.open_elements()[i].corners);
    }
  }
}

}  // namespace
}  // namespace vossic::tools::tetrahedralize::volume_meshing
