/*
 * Exercises the triangle store behind the planar triangulation, from whole builds down to single
 * edits. Tests either build a store through triangulated, or lay out a few triangles by hand, and
 * then the neighbour links, vertex_triangles and marks have to be set before a query that relies
 * on them. The violation checks return an empty text when the store is consistent. Cancellation
 * tests pass a flag that is already set, then look at what the abandoned step left behind. The
 * last tests cover the list helpers for sliced growth and checked indices.
 */
#include "core/tools/kernels/planar_triangulation/constrained_triangulation.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <random>

#include "core/error/internal_fault.hpp"
#include "core/tools/kernels/planar_triangulation/planar_stages.hpp"
#include "core/tools/kernels/planar_triangulation/sliced_room.hpp"
#include "tests/core/tools/kernels/planar_triangulation/store_invariants.hpp"

namespace vossic::tools::planar_triangulation::constrained_triangulation {
namespace {

using testing::delaunay_violation;
using testing::invariant_violation;

// The points go in before the segments, because segments name their ends by vertex index. The
// three enclosing vertices follow the input points and are still in the returned store. EXPECT is
// used since the ASSERT macros cannot return from a function with a result.
ConstrainedTriangulation triangulated(const std::vector<Vector2>& points, const std::vector<SegmentEnds>& segments = {}) {
  ConstrainedTriangulation store = stages::enclosing_store(points);
  stages::insert_points(store);
  EXPECT_TRUE(stages::insert_segments(store, segments).has_value());
  return store;
}

// The unordered ends of edge e of triangle t.
std::pair<std::uint32_t, std::uint32_t> ends_of(const ConstrainedTriangulation& store, std::uint32_t t, std::uint32_t e) {
  // Two triangles sharing an edge run along it in opposite directions; sorting the ends makes both
  // views compare equal.
  const std::uint32_t u = store.triangles[t].start(e), w = store.triangles[t].end(e);
  return {std::min(u, w), std::max(u, w)};
}

TEST(ConstrainedTriangulation, ThousandRandomInsertionsKeepInvariantsAndDelaunay) {
  // The fixed seed repeats the same point set on each run with the same standard library.
  std::mt19937 random(11);
  std::uniform_real_distribution<double> coordinate(-1.0, 1.0);
  std::vector<Vector2> points(1000);
  for (auto& p : points) p = {coordinate(random), coordinate(random)};
  // A few exact repeats and collinear runs, which take the on-edge and
  // on-vertex paths.
  for (int i = 0; i < 20; ++i) points[500 + i] = points[i];
  // Twenty points with y = 0.25 and x from -0.5 to 0.45, in steps of 0.05.
  for (int i = 0; i < 20; ++i) points[600 + i] = {0.05 * i - 0.5, 0.25};
  const ConstrainedTriangulation store = triangulated(points);
  EXPECT_EQ(invariant_violation(store), "");
  EXPECT_EQ(delaunay_violation(store), "");
  std::size_t live = 0;
  // Killed triangles keep their slot in the list until it is reused, so the list size would not do
  // as the count.
  for (const auto& t : store.triangles) live += t.alive;
  // Every vertex but the 20 repeats is used: a closed triangulation of
  // 983 vertices in a triangle has 2*980 + 1 faces.
  EXPECT_EQ(live, 2 * (1003 - 20 - 3) + 1);
}

TEST(ConstrainedTriangulation, LocateTable) {
  // A square 0..3 with its centre 4; the bottom side is constrained.
  const std::vector<Vector2> points{{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 1}};
  ConstrainedTriangulation store = triangulated(points, {{0, 1}});
  // Every walk below starts from this triangle, which has the centre as a corner and so lies
  // inside the square.
  const std::uint32_t inside = store.find_edge(4, 2)->triangle;
  struct Case {
    const char* name;
    Vector2 p;
    bool stop;
    Location::Kind kind;
    std::pair<std::uint32_t, std::uint32_t> edge;  // for OnEdge and Blocked
    std::uint32_t vertex;                          // for OnVertex
  };
  const Case cases[] = {
      {"on a diagonal edge", {0.5, 0.5}, false, Location::Kind::OnEdge, {0, 4}, 0},
      {"on a corner", {2, 2}, false, Location::Kind::OnVertex, {}, 2},
      {"on the centre", {1, 1}, true, Location::Kind::OnVertex, {}, 4},
      {"beyond the marked side", {1, -1}, true, Location::Kind::Blocked, {0, 1}, 0},
      {"inside a triangle", {1.5, 1}, true, Location::Kind::InTriangle, {}, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The stop flag decides what a marked edge does to the walk: with it, the walk to (1, -1) ends
    // as Blocked at side 0-1; without it, the mark is ignored.
    const Location found = store.locate(inside, k.stop, k.p);
    ASSERT_EQ(found.kind, k.kind);
    if (k.kind == Location::Kind::OnVertex) {
      EXPECT_EQ(found.vertex, k.vertex);
    }
    if (k.kind == Location::Kind::OnEdge || k.kind == Location::Kind::Blocked) {
      EXPECT_EQ(ends_of(store, found.triangle, found.edge), k.edge);
    }
    if (k.kind == Location::Kind::Blocked) {
      EXPECT_NE(store.triangles[found.triangle].subsegments[found.edge], kAbsent);
    }
    if (k.kind == Location::Kind::InTriangle) {
      // corner_of gives 0 to 2 for a corner of the triangle and 3 for a vertex that is not one.
      // All triangles inside the square meet at the centre 4, so a result below 3 shows that the
      // point was found inside.
      EXPECT_LT(store.triangles[found.triangle].corner_of(4), 3u);
    }
  }
  // Without the stop the walk crosses the mark and ends outside the square.
  const Location crossed = store.locate(inside, false, {1, -1});
  ASSERT_EQ(crossed.kind, Location::Kind::InTriangle);
  EXPECT_EQ(store.triangles[crossed.triangle].corner_of(4), 3u);
}

// Sets every neighbour link by matching reversed edges.
void link(ConstrainedTriangulation& store) {
  // Maps each directed edge to its triangle. With all triangles wound the same way a neighbour
  // holds the shared edge reversed: {0, 1, 2} has 2-0 and {0, 2, 3} has 0-2. A directed edge used
  // twice would overwrite its first owner, so the triangles must not overlap.
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> owner;
  for (std::uint32_t t = 0; t < store.triangles.size(); ++t) {
    for (std::uint32_t e = 0; e < 3; ++e) owner[{store.triangles[t].start(e), store.triangles[t].end(e)}] = t;
  }
  for (std::uint32_t t = 0; t < store.triangles.size(); ++t) {
    for (std::uint32_t e = 0; e < 3; ++e) {
      const auto across = owner.find({store.triangles[t].end(e), store.triangles[t].start(e)});
      store.triangles[t].neighbours[e] = across == owner.end() ? kAbsent : across->second;
    }
  }
}

TEST(ConstrainedTriangulation, ReplaceFlipsAConvexQuadrilateralAndKeepsOuterLinksAndMarks) {
  ConstrainedTriangulation store;
  // Vertices 0 to 3 are the corners of a square, 4 to 7 one tip outside each side.
  for (const Vector2 p : {Vector2{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, -1}, {3, 1}, {1, 3}, {-1, 1}}) {
    store.add_vertex(p, {VertexKind::Tag::Input, 0});
  }
  // Triangles a and b share the diagonal 0-2. The four added after them take slots 2 to 5, one on
  // each outer side, so that replace has outer links to carry over.
  const std::uint32_t a = store.add_triangle({0, 1, 2});
  const std::uint32_t b = store.add_triangle({0, 2, 3});
  store.add_triangle({0, 4, 1});
  store.add_triangle({1, 5, 2});
  store.add_triangle({2, 6, 3});
  store.add_triangle({3, 7, 0});
  link(store);
  for (std::uint32_t t = 0; t < store.triangles.size(); ++t) {
    // Triangles laid out by hand need this entry point for searches around a vertex. Any triangle
    // at the vertex will do; here the last one wins, so corner 0 ends at triangle 5 and corner 1
    // at triangle 3, both outside the square.
    for (const std::uint32_t v : store.triangles[t].vertices) store.vertex_triangles[v] = t;
  }
  store.add_subsegment({{0, 1}, 0, true});
  // The number written here is the mark the edge carries, and the loop over the outer sides
  // expects it again after the flip: 0 on 0-1 and 1 on 2-3.
  store.set_subsegment({0, 1}, 0);
  store.add_subsegment({{2, 3}, 1, true});
  store.set_subsegment({2, 3}, 1);
  ASSERT_EQ(invariant_violation(store), "");

  const std::uint32_t old[] = {a, b};
  // The same square cut along the other diagonal, 1-3. Both triangles are counter-clockwise and
  // together cover just the area of a and b, so the outer sides stay in place.
  const TriangleCorners fresh[] = {{0, 1, 3}, {1, 2, 3}};
  const NewTriangles replaced = store.replace(old, fresh).value();
  const std::vector<std::uint32_t> made(replaced.begin(), replaced.end());
  // The new triangles take the killed slots, the last killed first, and
  // come after every older triangle in creation order.
  ASSERT_EQ(made, (std::vector<std::uint32_t>{b, a}));
  EXPECT_EQ(store.triangles.size(), 6u);
  EXPECT_EQ(store.triangles[made[0]].vertices, fresh[0]);
  EXPECT_EQ(store.triangles[made[1]].vertices, fresh[1]);
  EXPECT_EQ(store.live_in_creation_order(), (std::vector<std::uint32_t>{2, 3, 4, 5, b, a}));
  EXPECT_EQ(invariant_violation(store), "");
  // Across the new diagonal 1-3 the two new triangles meet, unmarked.
  EXPECT_EQ(store.twin(made[0], 0), (Side{made[1], 1}));
  EXPECT_EQ(store.triangles[made[0]].subsegments[0], kAbsent);
  const auto is_new = [&](std::uint32_t t) { return t == made[0] || t == made[1]; };
  struct Outer {
    std::uint32_t u, w, outside, mark;
  };
  for (const Outer& o : {Outer{0, 1, 2, 0}, {1, 2, 3, kAbsent}, {2, 3, 4, 1}, {3, 0, 5, kAbsent}}) {
    SCOPED_TRACE(o.u);
    const auto side = store.find_edge(o.u, o.w);
    ASSERT_TRUE(side.has_value());
    const auto other = store.twin(side->triangle, side->edge);
    ASSERT_TRUE(other.has_value());
    // find_edge may answer with the triangle on either side, so the new one is picked out first.
    // Taking it from the sum of the two leaves the outer one: for 0-1 the pair is 1 and 2, and 1 +
    // 2 - 1 = 2.
    const std::uint32_t inside = is_new(side->triangle) ? side->triangle : other->triangle;
    EXPECT_TRUE(is_new(inside));
    EXPECT_EQ(side->triangle + other->triangle - inside, o.outside);
    EXPECT_EQ(store.triangles[side->triangle].subsegments[side->edge], o.mark);
  }
  // These entries pointed at outer triangles before the flip, so replace has to redirect them to
  // the triangles it makes.
  for (std::uint32_t v = 0; v < 4; ++v) EXPECT_TRUE(is_new(store.vertex_triangles[v]));
}

// Points on one circle share one circumcircle: the cavity of a point
// inside it holds every triangle, thousands of them, and reads the flag.
TEST(ConstrainedTriangulation, ACavityOfThousandsOfTrianglesReadsTheFlag) {
  std::vector<Vector2> points;
  for (int i = 0; i < 3000; ++i) {
    const double angle = 2.0 * std::numbers::pi * i / 3000.0;
    points.push_back({std::cos(angle), std::sin(angle)});
  }
  ConstrainedTriangulation store = triangulated(points);
  const Vector2 p{0.5, 0.25};
  const Seeds seeds = store.seeds(store.locate(store.vertex_triangles[0], false, p));
  const CancelFlag set{1};
  Cavity cavity;
  const auto cancelled = store.cavity(seeds, kAbsent, p, cavity, set);
  ASSERT_FALSE(cancelled.has_value());
  EXPECT_EQ(cancelled.error(), PlanarError::Cancelled);
  // Collecting a cavity must leave the store intact when it gives up, since the same search is
  // repeated on it next.
  EXPECT_EQ(invariant_violation(store), "");
  ASSERT_TRUE(store.cavity(seeds, kAbsent, p, cavity).has_value());
  // A polygon of 3000 corners splits into 2998 triangles. Rounded sines and cosines are not
  // exactly on one circle, so the bound leaves room for a few misses.
  EXPECT_GT(cavity.triangles.size(), 2990u);
  std::vector<TriangleCorners> fan;
  // The new vertex must exist first, because each triangle of the fan joins its index to an edge
  // of the cavity's boundary.
  store.fill_cavity(cavity.boundary, store.add_vertex(p, {VertexKind::Tag::Interior, 0}), fan);
  // replace edits the store, so nothing is asked of the store after giving up here, unlike after
  // the cancelled cavity search.
  const auto torn = store.replace(cavity.triangles, fan, set);
  ASSERT_FALSE(torn.has_value());
  EXPECT_EQ(torn.error(), PlanarError::Cancelled);
}

TEST(ConstrainedTriangulation, LocateOnACycleOfLinksIsAnInternalFault) {
  ConstrainedTriangulation store;
  for (const Vector2 p : {Vector2{0, 0}, {1, 0}, {0, 1}}) store.add_vertex(p, {VertexKind::Tag::Input, 0});
  store.add_triangle({0, 1, 2});
  store.add_triangle({0, 1, 2});
  // Each triangle names the other across all three edges, while (5, 5) lies outside both. A walk
  // towards it would go back and forth for ever, so locate has to detect this and throw.
  store.triangles[0].neighbours = {1, 1, 1};
  store.triangles[1].neighbours = {0, 0, 0};
  EXPECT_THROW(store.locate(0, false, {5, 5}), error::InternalFault);
}

TEST(ConstrainedTriangulation, TrianglesAroundABorderVertexAndFindEdgeFromBothEnds) {
  ConstrainedTriangulation store;
  for (const Vector2 p : {Vector2{0, 0}, {1, 0}, {1, 1}, {0, 1}, {-1, 0}}) store.add_vertex(p, {VertexKind::Tag::Input, 0});
  store.add_triangle({0, 1, 2});
  store.add_triangle({0, 2, 3});
  store.add_triangle({0, 3, 4});
  link(store);
  // Triangle 1 is the middle one of the open fan at vertex 0, so the search has a triangle to find
  // in each direction.
  store.vertex_triangles[0] = 1;
  // Counter-clockwise from the stored triangle to the border, then clockwise.
  EXPECT_EQ(store.triangles_around(0), (std::vector<std::uint32_t>{1, 2, 0}));
  // Vertex 1 is a corner of triangle 0, but its entry in vertex_triangles was not set, and the
  // search starts from that entry alone.
  EXPECT_TRUE(store.triangles_around(1).empty());
  const auto forward = store.find_edge(0, 2);
  ASSERT_TRUE(forward.has_value());
  EXPECT_EQ(forward->triangle, 1u);
  EXPECT_FALSE(store.find_edge(0, 9).has_value());
  // Edge 2 of triangle 0 is 0-1, on the border, where link left the neighbour absent.
  EXPECT_FALSE(store.twin(0, 2).has_value());
}

TEST(ConstrainedTriangulation, PseudoPolygonTable) {
  const std::vector<Vector2> positions{{0, 0}, {4, 0}, {1, 2}, {2, 3}, {3, 2}};
  std::vector<TriangleCorners> out;
  ConstrainedTriangulation::triangulate_pseudo_polygon(positions, {0, 1}, {}, out);
  EXPECT_TRUE(out.empty());
  const std::uint32_t one[] = {3};
  ConstrainedTriangulation::triangulate_pseudo_polygon(positions, {0, 1}, one, out);
  EXPECT_EQ(out, (std::vector<TriangleCorners>{{0, 1, 3}}));
  // Emptied so that the size check counts only the triangles of the next call: a chain of three
  // vertices over the base 0-1 gives three triangles.
  out.clear();
  const std::uint32_t chain[] = {2, 3, 4};  // from the a side to the b side
  ConstrainedTriangulation::triangulate_pseudo_polygon(positions, {0, 1}, chain, out);
  ASSERT_EQ(out.size(), 3u);
  for (const auto& t : out) {
    EXPECT_GT(geometry::predicates::orientation_value(positions[t[0]], positions[t[1]], positions[t[2]]), 0.0);
  }
}

// Two staggered rows and one segment along the middle: the segment crosses
// every triangle between them, and the fill of each side is the slow
// (quadratic) case of the pseudo-polygon.
TEST(ConstrainedTriangulation, ASegmentCrossingThousandsOfTrianglesReadsTheFlag) {
  // Even indices form the upper row at y = 1, odd ones the lower row at y = -1, shifted by half a
  // step. The segment runs along y = 0 between the last two points and meets no other vertex, so
  // it has to cut through edges.
  std::vector<Vector2> points;
  for (int i = 0; i < 1500; ++i) {
    points.push_back({static_cast<double>(i), 1.0});
    points.push_back({i + 0.5, -1.0});
  }
  points.push_back({-1.0, 0.0});
  points.push_back({1501.0, 0.0});
  const SegmentEnds along{3000, 3001};
  const CancelFlag set{1};
  ConstrainedTriangulation store = triangulated(points);
  const auto cancelled = stages::insert_segments(store, std::span(&along, 1), set);
  ASSERT_FALSE(cancelled.has_value());
  EXPECT_EQ(cancelled.error(), PlanarError::Cancelled);
  EXPECT_EQ(invariant_violation(store), "");  // given up before the replace
  // The same store takes the segment once the flag is gone, so the abandoned attempt left nothing
  // in the way.
  ASSERT_TRUE(stages::insert_segments(store, std::span(&along, 1)).has_value());
  EXPECT_TRUE(store.find_edge(3000, 3001).has_value());
  EXPECT_EQ(invariant_violation(store), "");
  std::vector<std::uint32_t> row;
  // The upper row from left to right, which is the chain above the base from 3000 to 3001.
  for (std::uint32_t i = 0; i < 1500; ++i) row.push_back(2 * i);
  std::vector<TriangleCorners> out;
  EXPECT_FALSE(ConstrainedTriangulation::triangulate_pseudo_polygon(store.vertices, {3000, 3001}, row, out, set));
}

// Lists grown slice by slice keep their entries and their order; a set
// flag leaves them as they were.
TEST(SlicedRoom, GrowingAndFillingKeepEntriesOrGiveUpUnchanged) {
  std::vector<std::uint64_t> list(100'000);
  // Distinct values, so that a lost or moved entry shows up in the comparison.
  for (std::size_t i = 0; i < list.size(); ++i) list[i] = i * i;
  const std::vector<std::uint64_t> before = list;
  const CancelFlag set{1};
  EXPECT_FALSE(make_room_sliced(list, 2 * list.capacity() + 1, set));
  EXPECT_EQ(list, before);
  // Asking for one entry beyond the capacity must yield at least double the original size, so
  // repeated small requests do not copy the list each time.
  ASSERT_TRUE(make_room_sliced(list, list.capacity() + 1, never_cancelled()));
  EXPECT_GE(list.capacity(), 2 * before.size());
  EXPECT_EQ(list, before);
  const std::size_t room = list.capacity();
  ASSERT_TRUE(make_room_sliced(list, 10, set));  // room enough: nothing to do
  EXPECT_EQ(list.capacity(), room);
  ASSERT_TRUE(assign_sliced(list, 250'000, std::uint64_t{7}, never_cancelled()));
  EXPECT_EQ(list, std::vector<std::uint64_t>(250'000, 7));
  // Assigning reads the flag even when size and values would stay the same, whereas
  // make_room_sliced succeeds under a set flag if there is room.
  EXPECT_FALSE(assign_sliced(list, 250'000, std::uint64_t{7}, set));
}

TEST(CheckedIndex, ListsStopShortOfTheAbsentMarker) {
  // Only size() is needed, so huge counts can be tried without allocating the entries.
  struct FakeList {
    std::size_t count;
    std::size_t size() const { return count; }
  };
  EXPECT_EQ(next_index(FakeList{0xFFFF'FFFEu}), 0xFFFF'FFFEu);
  EXPECT_THROW(next_index(FakeList{0xFFFF'FFFFu}), error::InternalFault);
  // 2^33 cut down to 32 bits would be 0, a valid-looking index, so the size has to be checked
  // before it is narrowed.
  EXPECT_THROW(next_index(FakeList{std::size_t{1} << 33}), error::InternalFault);
}

}  // namespace
}  // namespace vossic::tools::planar_triangulation::constrained_triangulation
