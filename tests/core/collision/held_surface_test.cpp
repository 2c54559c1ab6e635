#include "core/collision/held_surface.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/collision/nearest_surface.hpp"
#include "tests/core/collision/slab_fixture.hpp"

namespace vossic::collision::held_surface {
namespace {

using slab_fixture::Slab;

// A small free tetrahedron with its corner 0 at `low`.
Tetrahedron piece(const Vector3& low, double edge) {
  return Tetrahedron{{low, low + Vector3{edge, 0, 0}, low + Vector3{0, 0, edge}, low + Vector3{0, edge, 0}}};
}

// Calls visit(t, held, overlap, surface) for every element t of the slab
// that the free tetrahedron overlaps (held first, the overlap with a volume),
// and returns how many there were.
template <typename Visit>
std::size_t for_each_overlap(const Slab& slab, const Tetrahedron& free, Visit&& visit) {
  std::size_t overlapping = 0;
  for (std::size_t t = 0; t < slab.elements.size(); ++t) {
    const Tetrahedron held = slab.tetrahedron(t);
    const auto overlap = tetrahedron_intersection::TetrahedronIntersection::between(held, free);
    if (!overlap || overlap->volume <= 1e-10) continue;
    ++overlapping;
    visit(t, held, *overlap, of(slab.elements[t], slab.colliders(), slab.nodes));
  }
  return overlapping;
}

TEST(NearestSurface, FindsTheNearestOuterFaceAtAnyDepth) {
  const Slab slab(3, 5, 3);  // top at y = 5
  struct Case {
    const char* where;
    Vector3 point;
    Vector3 outward;
    double distance;
  };
  const Case cases[] = {
      {"near the top", {1.5, 4.7, 1.4}, {0, 1, 0}, 0.3},
      // 1.4 from the side x = 0, 1.5 from z = 0, 1.8 from the top.
      {"two cells below the top", {1.4, 3.2, 1.5}, {-1, 0, 0}, 1.4},
      {"near the underside", {1.5, 0.2, 1.6}, {0, -1, 0}, 0.2},
      {"near a side", {0.1, 2.5, 1.5}, {-1, 0, 0}, 0.1},
  };
  for (const Case& c : cases) {
    const Collider* const colliders[] = {&slab.collider};
    const auto found = nearest_surface::nearest_outer_point(colliders, slab.nodes, c.point);
    ASSERT_TRUE(found.has_value()) << c.where;
    EXPECT_NEAR(found->point.distance, c.distance, 1e-12) << c.where;
    EXPECT_EQ(found->point.outward, c.outward) << c.where;
    EXPECT_FALSE(slab.collider.tetrahedrons[found->point.triangle][1].has_value()) << c.where;
  }
}

TEST(NearestSurface, ASideLeavesOutTheFacesTurnedAwayFromIt) {
  // A point 0.3 above the underside of a slab one cell thick.
  const Slab slab(3, 1, 3);
  struct Case {
    const char* side_name;
    std::optional<Vector3> side;
    Vector3 outward;
    double distance;
  };
  const Case cases[] = {
      {"none", std::nullopt, {0, -1, 0}, 0.3},
      {"up", Vector3{0, 1, 0}, {0, 1, 0}, 0.7},
      // At right angles to the underside: it still counts.
      {"along x", Vector3{1, 0, 0}, {0, -1, 0}, 0.3},
  };
  for (const Case& c : cases) {
    const Collider* const colliders[] = {&slab.collider};
    const auto found = nearest_surface::nearest_outer_point(colliders, slab.nodes, {1.5, 0.3, 1.4}, c.side);
    ASSERT_TRUE(found.has_value()) << c.side_name;
    EXPECT_NEAR(found->point.distance, c.distance, 1e-12) << c.side_name;
    EXPECT_EQ(found->point.outward, c.outward) << c.side_name;
  }
}

// A slab of two cells cracked between them and pressed shut: the faces at
// x = 1 lose their neighbours, and the second cell's nodes there are split
// off and pushed 0.02 into the first. A point inside either cell near the
// crack is nearer the other cell's crack face, which is turned towards it
// and would send it on across the crack at no depth; it leaves through its
// own cell's crack face, which it lies behind.
TEST(NearestSurface, APointInsideACrackedBodyLeavesThroughTheFaceItLiesBehind) {
  Slab slab(2, 1, 1);
  std::vector<std::optional<NodeIndex>> split(slab.nodes.size());
  island::Island island;
  island.id = 7;
  for (std::size_t t = 0; t < slab.elements.size(); ++t) {
    element::Element& element = slab.elements[t];
    for (auto& across : element.face_neighbours) {
      if (across && across->as_size() / 6 != t / 6) across.reset();
    }
    for (NodeIndex& node : element.nodes) {
      const Vector3 at = slab.nodes.positions[node.as_size()];
      if (t / 6 != 1 || at.x != 1.0) continue;
      if (!split[node.as_size()]) {
        split[node.as_size()] = NodeIndex{static_cast<std::uint32_t>(slab.nodes.size())};
        slab.nodes.push({0.98, at.y, at.z});
      }
      node = *split[node.as_size()];
    }
    island.tetrahedra.push_back(TetrahedronIndex{static_cast<std::uint32_t>(t)});
  }
  slab.collider = Collider::build(island, false, false, 0, 0, slab.nodes, slab.elements);
  struct Case {
    const char* where;
    Vector3 point;
    Vector3 outward;
    double distance;
  };
  const Case cases[] = {
      {"in the first cell", {0.9, 0.5, 0.45}, {1, 0, 0}, 0.1},
      {"in the second cell", {1.1, 0.5, 0.45}, {-1, 0, 0}, 0.12},
  };
  for (const Case& c : cases) {
    const auto found = nearest_surface::nearest_outer_point(slab.colliders(), slab.nodes, c.point, std::nullopt,
                                                            nearest_surface::Query::point_inside);
    ASSERT_TRUE(found.has_value()) << c.where;
    EXPECT_NEAR(found->point.distance, c.distance, 1e-12) << c.where;
    EXPECT_EQ(found->point.outward, c.outward) << c.where;
  }
}

TEST(HeldSurface, APiecePastAThinBodysMiddleLeavesBackTheWayItCame) {
  // A piece wholly inside a slab one cell thick, nearer its underside: it
  // came in through the top, so it leaves through the top.
  const Slab slab(3, 1, 3);
  const Tetrahedron free = piece({1.4, 0.2, 1.45}, 0.1);
  const std::size_t overlapping = for_each_overlap(slab, free, [&](std::size_t t, const Tetrahedron& held,
                                                                   const auto& before, const HeldSurface& surface) {
    auto nearest = before;
    leave_through_surface(nearest, free, held, surface, true);
    EXPECT_NEAR(nearest.normal.y, 1.0, 1e-12) << t;  // out through the underside
    auto back = before;
    leave_through_surface(back, free, held, surface, true, Vector3{0, 1, 0});
    EXPECT_NEAR(back.normal.y, -1.0, 1e-12) << t;  // out through the top
    EXPECT_GE(back.depth, 0.7 - 1e-12) << t;
    EXPECT_LE(back.depth, 0.8 + 1e-12) << t;
  });
  EXPECT_GT(overlapping, 0u);
}

TEST(HeldSurface, APieceThroughTheFarSideLeavesBackTheWayItCame) {
  // A piece that came in through the top of a slab one cell thick and now
  // sticks out of the underside: where it crosses an element's own bottom
  // face, that overlap's own normal sends it on down; it leaves through the
  // top instead.
  const Slab slab(3, 1, 3);
  const Tetrahedron free = piece({1.4, -0.05, 1.45}, 0.1);
  std::size_t sent_down = 0;
  const std::size_t overlapping = for_each_overlap(slab, free, [&](std::size_t t, const Tetrahedron& held,
                                                                   const auto& before, const HeldSurface& surface) {
    auto nearest = before;
    leave_through_surface(nearest, free, held, surface, true);
    if (nearest.normal.y > 0.5) ++sent_down;
    auto back = before;
    leave_through_surface(back, free, held, surface, true, Vector3{0, 1, 0});
    EXPECT_NEAR(back.normal.y, -1.0, 1e-12) << t;
    EXPECT_GT(back.depth, 0.9) << t;
    EXPECT_LE(back.depth, 1.0 + 1e-12) << t;
  });
  EXPECT_GT(overlapping, 0u);
  EXPECT_GT(sent_down, 0u);
}

TEST(HeldSurface, ABoxRestingOnTheTopLeavesItsSliversUpWhereverTheirOwnNormalsPoint) {
  // Tetrahedra of a box of cells of 0.25 resting on a floor of cells of 4
  // (top at y = 0), their bottoms 0.001–0.004 below the top near where the
  // floor's cells meet: each overlaps a floor element in a sliver along the
  // edge where the element's top face meets its sloping one, and the
  // sliver's own normal, set by the sloping face, leads more than 120° away
  // from the top it crosses, into the floor. The way out is the top.
  const Slab slab(4, 1, 4);
  const auto to_slab = [](const Vector3& p) { return p * 0.25 + Vector3{2, 1, 2}; };
  struct Case {
    std::array<Vector3, 4> free;  // in the floor's frame
    std::array<Vector3, 4> held;
  };
  const Case cases[] = {
      {{{{0.2507, -0.0033, -0.0020}, {0.5039, -0.0023, -0.0027}, {0.5032, -0.0009, 0.2496}, {0.5014, 0.2402, 0.2498}}},
       {{{0, -4, -4}, {0, 0, -4}, {4, 0, 0}, {0, 0, 0}}}},
      {{{{-0.0026, -0.0019, -0.0026}, {0.2515, -0.0041, -0.0046}, {0.2503, -0.0026, 0.2502}, {0.2500, 0.2330, 0.2500}}},
       {{{-4, -4, -4}, {-4, 0, -4}, {0, 0, -4}, {0, 0, 0}}}},
      {{{{-0.0026, -0.0019, -0.0026}, {-0.0046, -0.0041, 0.2515}, {0.2500, 0.2330, 0.2500}, {0.2503, -0.0026, 0.2502}}},
       {{{-4, -4, -4}, {-4, 0, -4}, {0, 0, 0}, {-4, 0, 0}}}},
  };
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    Tetrahedron free;
    for (std::size_t c = 0; c < 4; ++c) free.corners[c] = to_slab(cases[k].free[c]);
    std::size_t t = 0;
    for (; t < slab.elements.size(); ++t) {
      std::size_t matched = 0;
      for (const Vector3& corner : slab.tetrahedron(t).corners)
        matched += std::ranges::count_if(cases[k].held, [&](const Vector3& p) { return to_slab(p) == corner; });
      if (matched == 4) break;
    }
    ASSERT_LT(t, slab.elements.size()) << k;
    const Tetrahedron held = slab.tetrahedron(t);
    const auto before = tetrahedron_intersection::TetrahedronIntersection::between(held, free);
    ASSERT_TRUE(before.has_value()) << k;
    // From the free tetrahedron into the held one: the way out is its
    // opposite, more than 120° away from up.
    EXPECT_GE(before->normal.y, 0.5) << k;
    for (const std::optional<Vector3>& came_from : {std::optional<Vector3>{}, std::optional<Vector3>{{0, 1, 0}}}) {
      auto after = *before;
      leave_through_surface(after, free, held, of(slab.elements[t], slab.colliders(), slab.nodes), true, came_from);
      EXPECT_NEAR(after.normal.y, -1.0, 1e-12) << k;
      EXPECT_LE(after.depth, 0.0042 * 0.25) << k;  // in the slab's cells of 1
    }
  }
}

TEST(HeldSurface, APieceBetweenInnerFacesLeavesThroughTheNearestSurface) {
  // Pieces of edge 0.3 in a slab one cell thick, each wholly below the top,
  // at points where the cells' diagonal faces cut them: whichever element
  // they overlap, the way out is up when they lie nearer the top.
  const Slab slab(3, 1, 3);
  const Vector3 lows[] = {{1.8, 0.62, 1.8}, {1.5, 0.65, 1.55}, {1.1, 0.6, 1.2}};
  for (const Vector3& low : lows) {
    const Tetrahedron free = piece(low, 0.3);
    for_each_overlap(slab, free, [&](std::size_t t, const Tetrahedron& held, const auto& before,
                                     const HeldSurface& surface) {
      auto overlap = before;
      leave_through_surface(overlap, free, held, surface, true);
      // From the free tetrahedron (second) into the held one: down.
      EXPECT_NEAR(overlap.normal.y, -1.0, 1e-12) << t;
      EXPECT_LE(overlap.depth, 1.0 - low.y + 1e-12) << t;
      EXPECT_GT(overlap.depth, 0.0) << t;
    });
  }
}

TEST(HeldSurface, APieceThroughTheTopFacesKeepsItsOverlapThere) {
  // A piece across the top: where it crosses an element's own top face the
  // overlap's normal points out of that face already and is kept; where it
  // reaches an element that meets the top only along an edge, the way out is
  // still the top.
  const Slab slab(2, 1, 2);
  const Tetrahedron free = piece({0.7, 0.9, 0.75}, 0.5);
  std::size_t kept = 0, turned = 0;
  for (std::size_t t = 0; t < slab.elements.size(); ++t) {
    const Tetrahedron held = slab.tetrahedron(t);
    const auto before = tetrahedron_intersection::TetrahedronIntersection::between(free, held);
    if (!before || before->volume <= 1e-10) continue;
    auto after = *before;
    leave_through_surface(after, free, held, of(slab.elements[t], slab.colliders(), slab.nodes), false);
    if (after.normal == before->normal) {
      ++kept;
      continue;
    }
    EXPECT_NEAR(after.normal.y, 1.0, 1e-12) << t;
    EXPECT_LE(after.depth, 0.1 + 1e-12) << t;
    ++turned;
  }
  EXPECT_GT(kept, 0u);
  EXPECT_GT(turned, 0u);
}

TEST(HeldSurface, WithoutTheBodysSurfaceTheOverlapStays) {
  const Slab slab(1, 1, 1);
  const Tetrahedron free = piece({0.55, 0.32, 0.2}, 0.05);  // wholly inside the element x > y > z
  const std::size_t t = slab.holding({0.5625, 0.3325, 0.2125});
  ASSERT_LT(t, slab.elements.size());
  const auto before = tetrahedron_intersection::TetrahedronIntersection::between(slab.tetrahedron(t), free);
  ASSERT_TRUE(before.has_value());
  auto after = *before;
  const HeldSurface surface = of(slab.elements[t], {}, slab.nodes);
  leave_through_surface(after, free, slab.tetrahedron(t), surface, true);
  EXPECT_EQ(after.normal, before->normal);
  EXPECT_EQ(after.depth, before->depth);
}

}  // namespace
}  // namespace vossic::collision::held_surface
