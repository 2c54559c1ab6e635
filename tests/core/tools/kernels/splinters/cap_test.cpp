#include "core/tools/kernels/splinters/cap.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vossic::tools::splinters::cap {
namespace {

using Edges = std::vector<ClosingEdge>;

// Working vertices in the plane z = 1: an outer square 0-3 (side 4), an inner
// square 4-7 (side 2, centred), points near corners 1 and 0 of the outer
// square, edge midpoints and a copy of corner 0.
std::vector<Vector3> vertices() {
  return {{0, 0, 1},  {4, 0, 1},        {4, 4, 1},        {0, 4, 1},        {1, 1, 1},
          {3, 1, 1},  {3, 3, 1},        {1, 3, 1},        {4 + 0.9e-6, 0, 1}, {4 + 2e-6, 0, 1},
          {2, 0, 1},  {4, 2, 1},        {0, 0, 1},        {1e-6, 0, 1}};
}

const Edges kOuter{{0, 1, false}, {1, 2, false}, {2, 3, false}, {3, 0, false}};

// Twice the total area of the triangles about n; every one must face along n.
double facing_twice_area(const std::vector<CapTriangle>& triangles, const Vector3& n) {
  const auto p = vertices();
  double sum = 0;
  for (const auto& t : triangles) {
    const double a = (p[t[1]] - p[t[0]]).cross(p[t[2]] - p[t[0]]).dot(n);
    EXPECT_GT(a, 0.0);
    sum += a;
  }
  return sum;
}

TEST(CapTriangles, OpeningsAndTheirCaps) {
  const Vector3 up{0, 0, 1}, down{0, 0, -1};
  Edges nested = kOuter;
  for (std::uint32_t i = 0; i < 4; ++i) nested.push_back({4 + (i + 1) % 4, 4 + i, false});  // inner, reversed
  Edges near = kOuter;
  near[1].first = 8;  // 0.9e-6 from vertex 1
  Edges apart = kOuter;
  apart[1].first = 9;  // 2e-6 from vertex 1
  Edges exactly = kOuter;
  exactly[0].first = 13;  // exactly 1e-6 from vertex 0: the merge is strict
  Edges twice = kOuter;
  twice.push_back({1, 0, false});
  twice.push_back({2, 3, false});
  struct Case {
    const char* name;
    Edges edges;
    Vector3 normal;
    std::optional<double> twice_area;  // none: no cap at all
  } cases[] = {
      {"square", kOuter, up, 32.0},
      {"square seen from below", {{0, 3, false}, {3, 2, false}, {2, 1, false}, {1, 0, false}}, down, 32.0},
      {"ends within 1e-6 merge", near, up, 32.0},
      {"ends 2e-6 apart do not merge", apart, up, 0.0},
      {"ends exactly 1e-6 apart do not merge", exactly, up, 0.0},
      {"repeated edges count once", twice, up, 32.0},
      {"nested loops cap the ring only", nested, up, 32.0 - 8.0},
      {"single edge", {{0, 1, false}}, up, 0.0},
      {"every end on one point", {{0, 12, false}, {12, 0, false}}, up, std::nullopt},
      {"nothing", {}, up, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto triangles = cap_triangles(c.edges, vertices(), c.normal);
    ASSERT_EQ(triangles.has_value(), c.twice_area.has_value()) << c.name;
    if (triangles) {
      EXPECT_DOUBLE_EQ(facing_twice_area(*triangles, c.normal), *c.twice_area) << c.name;
    }
  }
}

TEST(CapTriangles, SquareGivesTwoTriangles) {
  const auto triangles = cap_triangles(kOuter, vertices(), {0, 0, 1});
  ASSERT_TRUE(triangles);
  EXPECT_EQ(triangles->size(), 2u);
  // The same input gives the same triangles.
  EXPECT_EQ(cap_triangles(kOuter, vertices(), {0, 0, 1}), triangles);
}

TEST(CapTriangles, MergedEndsAndRepeatsLeaveOneEdgePerPair) {
  const Edges edges{{0, 1, true}, {8, 2, false}, {1, 0, false}, {2, 8, true}, {12, 0, false}};
  // 8 lies within 1e-6 of 1 and 12 on 0: (0,1) stays with its flag, (1,2)
  // once in its first direction; the reversed repeats and the 0-0 edge go.
  EXPECT_EQ(deduplicated_edges(edges, vertices()), (Edges{{0, 1, true}, {1, 2, false}}));
}

TEST(CapSegments, StraightCornersBetweenCapEdgesAreDropped) {
  // Square 0, 10 (mid of 0-1), 1, 11 (mid of 1-2), 2, 3.
  auto loop = [](bool cap_bottom, bool cap_right) {
    return Edges{{0, 10, cap_bottom}, {10, 1, cap_bottom}, {1, 11, cap_right},
                 {11, 2, cap_right},  {2, 3, false},       {3, 0, false}};
  };
  using Segments = std::vector<Segment>;
  struct Case {
    const char* name;
    Edges edges;
    Segments segments;
  } cases[] = {
      {"both straight corners between cap edges",
       loop(true, true),
       {{0, 1}, {1, 2}, {2, 3}, {3, 0}}},
      {"only the corner between cap edges", loop(true, false), {{0, 1}, {1, 11}, {11, 2}, {2, 3}, {3, 0}}},
      {"corners between surface edges stay",
       loop(false, false),
       {{0, 10}, {10, 1}, {1, 11}, {11, 2}, {2, 3}, {3, 0}}},
      // The corner at 1 turns: it stays although both its edges are caps.
      {"a triangle keeps its three corners", {{0, 1, true}, {1, 2, true}, {2, 0, true}}, {{0, 1}, {1, 2}, {2, 0}}},
      {"an open chain stays as it is", {{0, 10, true}, {10, 1, true}}, {{0, 10}, {10, 1}}},
  };
  for (const auto& c : cases) EXPECT_EQ(cap_segments(c.edges, vertices()), c.segments) << c.name;
}

TEST(CapSegments, ChainsFollowTheFirstUnvisitedEdgeAndComeOutInStartOrder) {
  // Two loops recorded interleaved; the chain from 0 takes edges in order.
  const Edges edges{{0, 1, false}, {4, 5, false}, {1, 2, false}, {5, 6, false},
                    {2, 0, false}, {6, 4, false}};
  EXPECT_EQ(cap_segments(edges, vertices()),
            (std::vector<Segment>{{0, 1}, {1, 2}, {2, 0}, {4, 5}, {5, 6}, {6, 4}}));
}

}  // namespace
}  // namespace vossic::tools::splinters::cap
