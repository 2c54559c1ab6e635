/*
 * Checks how repair_t_junctions, which edits a face list in place, closes an edge whose neighbour
 * has extra vertices along it. The main tests build a small layout with t_junction, repair it, and
 * compare the result with a copy of the old faces or with expected areas, corner attributes and
 * open edges. The others call merge_sort and split_face directly, to fix the order of tied edges
 * and what happens to an outline that cannot be split.
 */
#include "core/tools/kernels/splinters/t_junction_repair.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/core/tools/kernels/face_reduce/splinter_fixtures.hpp"

namespace vossic::tools::splinters::t_junction_repair {
namespace {

// A face of traced corners, all in splinter tetrahedron 5.
SplinterFace face(std::vector<std::uint32_t> vertices, const std::vector<Vector3>& positions,
                  std::uint32_t tag = 0) {
  SplinterFace f;
  f.tag = tag;
  for (std::uint32_t v : vertices) {
    SplinterCorner c = traced_corner(v, positions);
    c.splinter_tetrahedron = 5;
    f.corners.push_back(c);
  }
  return f;
}

// Face A(0) B(1) C(2) above the x axis; below it the neighbour fans from D(3)
// over the points on A–B given as offsets along x, at height `off` below the
// line. The neighbour's edges run B → … → A, opposite to A → B, unless
// flipped.
struct TJunction {
  // Indices 0 to 3 are A to D; the points on A–B follow from index 4.
  std::vector<Vector3> positions;
  // The top face comes first, then the neighbours from A's end to B's.
  std::vector<SplinterFace> faces;
};

// The offsets must rise from A to B, because the chain links them in the order given: {0.5, 1.5}
// gives 0, 4, 5, 1 and so three neighbour triangles.
TJunction t_junction(std::vector<double> along, double off, bool flipped = false, std::uint32_t top_tag = 0) {
  TJunction t;
  t.positions = {{0, 0, 0}, {2, 0, 0}, {1, 2, 0}, {1, -2, 0}};
  t.faces.push_back(face({0, 1, 2}, t.positions, top_tag));
  std::vector<std::uint32_t> chain = {0};
  for (double x : along) {
    chain.push_back(static_cast<std::uint32_t>(t.positions.size()));
    t.positions.push_back({x, -off, 0});
  }
  chain.push_back(1);
  for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
    if (flipped) {
      t.faces.push_back(face({chain[i], chain[i + 1], 3}, t.positions, 1));
    } else {
      // Walking each link backwards gives edges such as 4 → 0, which oppose the top face's 0 → 1
      // as a partner's edge must.
      t.faces.push_back(face({chain[i + 1], chain[i], 3}, t.positions, 1));
    }
  }
  return t;
}

TEST(TJunctionRepair, InsertsNeighbourVerticesOnOppositeRunningEdges) {
  struct Case {
    const char* name;
    std::vector<double> along;
    double off;
    bool flipped;
    std::uint32_t top_tag;
    std::vector<std::uint32_t> top_outline;  // the top face's vertices after insertion; empty: unchanged
  };
  // A–B is 2 long, so an offset of 0.02 is 1 percent of it, and a point at x = 0.01 lies 0.5
  // percent from A.
  const std::vector<Case> cases = {
      {"midpoint is inserted", {1.0}, 0.0, false, 0, {0, 4, 1, 2}},
      {"1e-5 off the line still counts as on it", {1.0}, 1e-5, false, 0, {0, 4, 1, 2}},
      {"1 percent off the line is not inserted", {1.0}, 0.02, false, 0, {}},
      {"several vertices on one edge are all inserted", {0.5, 1.5}, 0.0, false, 0, {0, 4, 5, 1, 2}},
      {"a neighbour running the same way is no partner", {1.0}, 0.0, true, 0, {}},
      {"a cap face never changes", {1.0}, 0.0, false, kCapTag, {}},
      {"a point within 1 percent of a corner is refused", {0.01}, 0.0, false, 0, {}},
  };
  for (const Case& c : cases) {
    TJunction t = t_junction(c.along, c.off, c.flipped, c.top_tag);
    const std::vector<SplinterFace> before = t.faces;
    repair_t_junctions(t.positions, t.faces);
    if (c.top_outline.empty()) {
      EXPECT_EQ(vertices_of(t.faces), vertices_of(before)) << c.name;
      continue;
    }
    // The top face is split in place; the neighbours follow unchanged.
    const std::size_t pieces = c.top_outline.size() - 2;
    // The pieces replace one face, so the midpoint case goes from 3 faces to 2 + 3 - 1 = 4.
    ASSERT_EQ(t.faces.size(), pieces + before.size() - 1) << c.name;
    double area = 0.0;
    for (std::size_t i = 0; i < pieces; ++i) {
      const auto& k = t.faces[i].corners;
      ASSERT_EQ(k.size(), 3u);
      EXPECT_EQ(t.faces[i].tag, 0u);
      // The z parts are signed, so a clockwise piece would lower the sum. Base 2 and height 2 give
      // 2.0; a midpoint 1e-5 below the line adds 1e-5, well within the tolerance.
      area += 0.5 * (t.positions[k[1].vertex] - t.positions[k[0].vertex])
                        .cross(t.positions[k[2].vertex] - t.positions[k[0].vertex])
                        .z;
    }
    EXPECT_NEAR(area, 2.0, 1e-4) << c.name;  // counter-clockwise and covering the face
    for (std::size_t i = pieces; i < t.faces.size(); ++i) {
      EXPECT_EQ(vertices_of({t.faces[i]}), vertices_of({before[i - pieces + 1]})) << c.name;
    }
    // Conforming now: only the outer outline stays open.
    for (const OpenEdge& e : open_edges(t.positions, t.faces)) {
      EXPECT_FALSE(t.positions[e.start.vertex].y == 0.0 && t.positions[e.end.vertex].y == 0.0) << c.name;
    }
  }
}

TEST(TJunctionRepair, InsertedCornerBlendsTheEdgeHalfwayAtTheExactPosition) {
  TJunction t = t_junction({1.0}, 1e-5);
  t.faces[1].corners[0].vertex_tetrahedron = 42;  // the neighbour's corner at the midpoint
  repair_t_junctions(t.positions, t.faces);
  bool found = false;
  for (std::size_t i = 0; i < 2; ++i) {
    for (const SplinterCorner& c : t.faces[i].corners) {
      if (c.vertex != 4) continue;
      found = true;
      // The corner sits exactly on the neighbour's vertex, 1e-5 below A–B, while its attributes
      // are blended along the edge.
      EXPECT_EQ(c.clip_corner.position, t.positions[4]);
      EXPECT_NEAR(c.clip_corner.colour[0], 0.5, 1e-12);  // between vertex 0 and 1
      EXPECT_NEAR(c.clip_corner.uvs.at(0).x, 0.5, 1e-12);
      EXPECT_NEAR(c.clip_corner.uvs.at(0).y, 5.0, 1e-12);
      // The squares of the two components add up to 1: the blended normal must have unit length,
      // not the shorter length of a plain mean.
      EXPECT_NEAR(c.clip_corner.normal.x, std::sqrt(0.5), 1e-12);
      EXPECT_NEAR(c.clip_corner.normal.z, std::sqrt(0.5), 1e-12);
      EXPECT_EQ(c.origin_flag, static_cast<std::uint8_t>(CornerOrigin::Edge));
      EXPECT_EQ(c.vertex_tetrahedron, 42u);
      EXPECT_EQ(c.splinter_tetrahedron, 5u);
    }
  }
  // Without this the test would pass if no piece contained vertex 4.
  EXPECT_TRUE(found);
}

TEST(TJunctionRepair, ClosedConformingSurfaceIsUnchanged) {
  const std::vector<Vector3> positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  // Every edge is run both ways, for example 2 → 1 in the first face and 1 → 2 in the third, so
  // there is nothing to repair.
  std::vector<SplinterFace> faces = {face({0, 2, 1}, positions), face({0, 1, 3}, positions),
                                     face({1, 2, 3}, positions), face({0, 3, 2}, positions)};
  const auto before = vertices_of(faces);
  EXPECT_TRUE(open_edges(positions, faces).empty());
  repair_t_junctions(positions, faces);
  EXPECT_EQ(vertices_of(faces), before);
}

TEST(TJunctionRepair, MergeSortPutsTheLaterHalfFirstOnTies) {
  // Edges 1, 2 and 4 tie at low 1 and must come out as 4, 2, 1; a stable sort would give 1, 2, 4.
  const std::vector<double> lows = {2, 1, 1, 0, 1};
  std::vector<OpenEdge> edges;
  for (std::size_t i = 0; i < lows.size(); ++i) {
    OpenEdge e;
    e.face = i;
    e.low = lows[i];
    edges.push_back(e);
  }
  std::vector<std::size_t> order;
  for (const OpenEdge& e : merge_sort(edges)) order.push_back(e.face);
  EXPECT_EQ(order, (std::vector<std::size_t>{3, 4, 2, 1, 0}));
}

TEST(TJunctionRepair, SplitFaceKeepsAFaceEarClippingCannotSplit) {
  // A square with its corners repeated (vertex 3 twice) blocks every ear.
  const std::vector<Vector3> square = {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}, {1, 1, 1}};
  // The outline runs 2 → 3 → 2, out and back along one edge. The face must come back whole, with
  // all five corners.
  const SplinterFace blocked = face({0, 1, 2, 3, 2}, square, 7);
  EXPECT_EQ(vertices_of(split_face(blocked, square)), vertices_of({blocked}));
  const SplinterFace quad = face({0, 1, 2, 3}, square, 7);
  const auto split = split_face(quad, square);
  ASSERT_EQ(split.size(), 2u);
  EXPECT_EQ(split[0].tag, 7u);
  EXPECT_EQ(split[1].tag, 7u);
}

}  // namespace
}  // namespace vossic::tools::splinters::t_junction_repair
