#include <gtest/gtest.h>

#include "core/tools/autocage/front_mesh_invariants.hpp"
#include "cage_growth_fixture.hpp"

namespace vossic::tools::autocage {
namespace {

// A front far above the input square (z = 3) around the open edge A → B
// with A = (1, 0), B = (0, 0): the face F1 = (B, M, A) below it, M = (0.5,
// −0.8), and optionally F2 = (A, M, P) and F3 = (M, B, Q) beside it, so that
// the front runs P → A → B → Q. All faces face +z (up to P's height).
struct Fan {
  static constexpr double kHeight = 3.0;
  InputSurface surface = square_surface();
  CageGrowth cage_growth;
  std::size_t b = 0, m = 1, a = 2, p = 0, q = 0;

  Fan(std::optional<Vector3> p_place, std::optional<Vector3> q_place)
      : cage_growth(surface, Triangle{{{0, 0, kHeight}, {0.5, -0.8, kHeight}, {1, 0, kHeight}}}, area_for_edge(2.0),
               0.01) {
    FrontMesh& front = cage_growth.front;
    const std::size_t ma = *front.edge_between(m, a);
    const std::size_t bm = *front.edge_between(b, m);
    if (p_place) {
      p = front.add_vertex(*p_place + Vector3{0, 0, kHeight});
      const std::size_t mp = front.add_edge(m, p, 0), pa = front.add_edge(p, a, 0);
      front.add_face({ma, mp, pa});
    }
    if (q_place) {
      q = front.add_vertex(*q_place + Vector3{0, 0, kHeight});
      const std::size_t bq = front.add_edge(b, q, 0), qm = front.add_edge(q, m, 0);
      front.add_face({bm, bq, qm});
    }
  }

  // The corners of the newest face, rotated to start at B.
  std::array<std::size_t, 3> newest_face() const {
    std::array<std::size_t, 3> c = cage_growth.front.faces.back().corners;
    while (c[0] != b) c = {c[1], c[2], c[0]};
    return c;
  }
};

TEST(NeighbourClose, ThreeOpenEdgesCloseWithOneFaceAndNoNewEdge) {
  Fan fan(std::nullopt, std::nullopt);
  ASSERT_TRUE(fan.cage_growth.neighbour_close(fan.a, fan.b, {0, 0, 0}));
  EXPECT_EQ(fan.cage_growth.front.live_faces.size(), 2u);
  EXPECT_EQ(fan.cage_growth.front.edges.size(), 3u);
  EXPECT_EQ(fan.newest_face(), (std::array<std::size_t, 3>{fan.b, fan.a, fan.m}));
  for (const FrontEdge& e : fan.cage_growth.front.edges) EXPECT_EQ(e.faces.size(), 2u);
  const auto broken = check_invariants(fan.cage_growth.front);
  EXPECT_FALSE(broken.has_value()) << *broken;
}

TEST(NeighbourClose, ChoosesAndAddsTheRightNeighbour) {
  const Vector3 p_low{1.3, 0.4, -0.6};  // circle (A, B, P): r² ≈ 0.65, outside the circle of Q
  struct Case {
    const char* name;
    std::optional<Vector3> p, q;  // q: (−0.4, 0.3) r² ≈ 1.42; (−0.1, 0.1) r² ≈ 0.61
    Vector3 n;
    char chosen;  // 'P', 'Q' or '-' for none
  } cases[] = {
      {"the smaller circle first: P", p_low, Vector3{-0.4, 0.3, 0}, {0, 0, 0}, 'P'},
      {"the smaller circle first: Q", p_low, Vector3{-0.1, 0.1, 0}, {0, 0, 0}, 'Q'},
      {"P faces against N: the other neighbour", p_low, Vector3{-0.4, 0.3, 0}, {0, -1, 0.1}, 'Q'},
      {"both face against N", p_low, Vector3{-0.4, 0.3, 0}, {0, 0, -1}, '-'},
      {"the triangle with M exists: passed over for Q", std::nullopt, Vector3{-0.4, 0.3, 0}, {0, 0, 0}, 'Q'},
      {"the triangle with M exists and Q faces against N", std::nullopt, Vector3{-0.4, 0.3, 0}, {0, 0, -1}, '-'},
  };
  for (const Case& c : cases) {
    Fan fan(c.p, c.q);
    const std::size_t faces = fan.cage_growth.front.faces.size(), edges = fan.cage_growth.front.edges.size();
    const bool closed = fan.cage_growth.neighbour_close(fan.a, fan.b, c.n);
    EXPECT_EQ(closed, c.chosen != '-') << c.name;
    if (closed) {
      const std::size_t x = c.chosen == 'P' ? fan.p : fan.q;
      EXPECT_EQ(fan.newest_face(), (std::array<std::size_t, 3>{fan.b, fan.a, x})) << c.name;
      EXPECT_EQ(fan.cage_growth.front.edges.size(), edges + 1) << c.name;
      const std::size_t added = fan.cage_growth.front.edges.size() - 1;
      const FrontEdge& e = fan.cage_growth.front.edges[added];
      EXPECT_EQ(std::pair(e.start, e.end), c.chosen == 'P' ? std::pair(x, fan.b) : std::pair(fan.a, x)) << c.name;
    } else {
      EXPECT_EQ(fan.cage_growth.front.faces.size(), faces) << c.name;
      EXPECT_EQ(fan.cage_growth.front.edges.size(), edges) << c.name;
    }
    const auto broken = check_invariants(fan.cage_growth.front);
    EXPECT_FALSE(broken.has_value()) << c.name << ": " << *broken;
  }
}

TEST(NeighbourClose, AnExistingEdgeLeavesTheMeshUnchanged) {
  // A face (P, B, Z) of another generation already joins P and B.
  Fan fan(Vector3{1.3, 0.4, -0.2}, Vector3{-0.4, 0.3, 0});
  FrontMesh& front = fan.cage_growth.front;
  const std::size_t z = front.add_vertex({0.6, 0.3, Fan::kHeight + 1});
  const std::size_t pb = front.add_edge(fan.p, fan.b, 9), bz = front.add_edge(fan.b, z, 9),
                    zp = front.add_edge(z, fan.p, 9);
  front.add_face({pb, bz, zp});
  const std::size_t faces = front.faces.size(), edges = front.edges.size();
  EXPECT_FALSE(fan.cage_growth.neighbour_close(fan.a, fan.b, {0, 0, 0}));
  EXPECT_EQ(front.faces.size(), faces);
  EXPECT_EQ(front.edges.size(), edges);
}

TEST(NeighbourClose, NeedsTheEdgeUnderGrowthAndTwoNeighbours) {
  Fan fan(Vector3{1.3, 0.4, -0.2}, std::nullopt);
  // Of another generation, the edges are not seen at all.
  fan.cage_growth.generation = 4;
  EXPECT_FALSE(fan.cage_growth.neighbour_close(fan.a, fan.b, {0, 0, 0}));
  EXPECT_FALSE(fan.cage_growth.nearby_front_edges(fan.a, fan.b).has_value());
  fan.cage_growth.generation = 0;
  // Asked the wrong way round, the open edge B → A does not exist.
  const auto nearby = fan.cage_growth.nearby_front_edges(fan.a, fan.b);
  ASSERT_TRUE(nearby.has_value());
  EXPECT_TRUE(nearby->growing.has_value());
  // Older stamp first: B → M (stamp 0) before P → A.
  EXPECT_EQ(nearby->neighbours[0], *fan.cage_growth.front.edge_between(fan.b, fan.m));
}

}  // namespace
}  // namespace vossic::tools::autocage
