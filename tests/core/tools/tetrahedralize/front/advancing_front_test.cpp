/*
 * Checks the bookkeeping of an advancing front: points and faces go in, faces come out again, and
 * the counts, chains, groups, front numbers and signed volume must follow. Points and faces are
 * numbered from 1 in the order they are added, and the expectations rest on those numbers. Most
 * cases start from a handful of loose points or from a unit corner tetrahedron, then ask geometric
 * questions of it: is a point inside, do two points lie on the same side, which faces are near.
 * Fast variants are held against slower or checked ones.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "core/error/internal_fault.hpp"
#include "core/tools/tetrahedralize/front/advancing_front.hpp"
#include "tests/core/tools/tetrahedralize/fixtures.hpp"

namespace vossic::tools::tetrahedralize::advancing_front {
namespace {

// A front on the given positions, front point k standing for mesh point k.
AdvancingFront front_on(const std::vector<Vector3>& positions) {
  AdvancingFront front;
  for (std::size_t i = 0; i < positions.size(); ++i) front.add_point(positions[i], static_cast<PointIndex>(i + 1));
  return front;
}

// The fixture tetrahedron's four outward faces (volume 1/6), optionally reversed.
AdvancingFront tetrahedron_front(bool reversed = false) {
  const auto corners = test_fixtures::tetrahedron_corners();
  AdvancingFront front = front_on({corners.begin(), corners.end()});
  for (auto face : test_fixtures::tetrahedron_outward_faces()) {
    // Exchanging two corners turns the winding round, so the face points inward and the enclosed
    // volume changes sign. The loop variable is a copy, which leaves the fixture's own faces as
    // they are.
    if (reversed) std::swap(face[1], face[2]);
    front.add_face(face);
  }
  return front;
}

const Vector3 kCentroid{0.25, 0.25, 0.25};

TEST(AdvancingFront, StartsEmptyWithItsStartValues) {
  const AdvancingFront front;
  EXPECT_TRUE(front.points.empty() && front.faces.empty() && front.free_points.empty());
  EXPECT_FALSE(front.face_tree.has_value());
  EXPECT_FALSE(front.search.grid.has_value());
  EXPECT_FALSE(front.groups_settled);
  EXPECT_TRUE(front.places.empty() && front.fresh_points.empty());
  EXPECT_EQ(front.live_faces, 0u);
  EXPECT_EQ(front.volume, 0.0);
  EXPECT_EQ(front.onward, 0u);
  EXPECT_EQ(front.countdown, -1);
  EXPECT_EQ(front.last_minimum, -1);
  EXPECT_TRUE(front.grid_allowed);
  EXPECT_FALSE(front.grid_built);
}

TEST(AdvancingFront, DeletingAPointsOnlyFaceFreesItsSlotForTheNextPoint) {
  AdvancingFront front = front_on({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
  const std::uint32_t first = front.add_face({1, 2, 3});
  front.add_face({1, 3, 4});
  front.delete_face(first);
  EXPECT_EQ(front.live_faces, 1u);
  // A count of -1 marks a freed slot, apart from the 0 of a point that has no faces yet. Point 2
  // was only in the first face; point 1 is also in the second and keeps a count of 1.
  EXPECT_EQ(front.point(2).face_count, -1);
  EXPECT_EQ(front.point(1).face_count, 1);
  EXPECT_EQ(front.free_points, std::vector<std::uint32_t>{2});
  EXPECT_TRUE(front.face(first).deleted);
  EXPECT_EQ(front.face(first).face_class, kDeletedFaceClass);

  // The freed slot is taken before the list grows, so the new point gets number 2 and there are
  // still four points. Whatever the old point left in the slot has to be reset, or the new one
  // would inherit its count of -1.
  const std::uint32_t reused = front.add_point({5, 5, 5}, 42);
  EXPECT_EQ(reused, 2u);
  EXPECT_EQ(front.points.size(), 4u);
  EXPECT_EQ(front.point(2).point, 42u);
  EXPECT_EQ(front.point(2).face_count, 0);
  EXPECT_EQ(front.point(2).front_number, kUnreachedFrontNumber);
  EXPECT_TRUE(front.free_points.empty());
}

// Keeps the order in which the chain is walked, since the expectations below pin that order and
// not just the set of faces.
std::vector<std::uint32_t> faces_at(const AdvancingFront& front, std::uint32_t point) {
  std::vector<std::uint32_t> faces;
  front.for_each_face_at(point, [&faces](std::uint32_t f) { faces.push_back(f); });
  return faces;
}

TEST(AdvancingFront, EachPointChainsTheFacesAddedAtItUntilTheFacesAreRenumbered) {
  AdvancingFront front = front_on({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}});
  const std::uint32_t first = front.add_face({1, 2, 3});
  front.add_face({1, 3, 4});
  front.add_face({1, 4, 5});
  // A repeated corner is chained once.
  const std::uint32_t repeated = front.add_face({5, 5, 2});
  // A new face goes to the head of the chain of its corners, so the walk runs from the newest face
  // to the oldest: faces 1, 2 and 3 hold point 1 and come back as 3, 2, 1.
  EXPECT_EQ(faces_at(front, 1), (std::vector<std::uint32_t>{3, 2, 1}));
  EXPECT_EQ(faces_at(front, 5), (std::vector<std::uint32_t>{4, 3}));
  EXPECT_EQ(faces_at(front, 2), (std::vector<std::uint32_t>{4, 1}));

  // Deleted faces stay in the chains; a reused point slot starts none.
  front.delete_face(first);
  // Point 2 was in faces 1 and 4 only, so this second deletion frees its slot, which the next
  // point added then takes.
  front.delete_face(repeated);
  // Face 1 is deleted and still listed here, so code that walks a chain must look at the deleted
  // flag itself.
  EXPECT_EQ(faces_at(front, 3), (std::vector<std::uint32_t>{2, 1}));
  ASSERT_EQ(front.add_point({2, 2, 2}, 9), 2u);
  EXPECT_TRUE(faces_at(front, 2).empty());

  // Renumbered faces are chained afresh.
  front.drop_deleted_faces();
  // Old faces 2 and 3 are left and become 1 and 2. Face numbers kept from before the call no
  // longer hold.
  ASSERT_EQ(front.faces.size(), 2u);
  EXPECT_EQ(faces_at(front, 1), (std::vector<std::uint32_t>{2, 1}));
  EXPECT_EQ(faces_at(front, 3), (std::vector<std::uint32_t>{1}));
  EXPECT_EQ(faces_at(front, 5), (std::vector<std::uint32_t>{2}));
}

TEST(AdvancingFront, FacesTakeTheGroupOfTheirLastGroupedCorner) {
  // Group 0 means that a corner has no group yet. The corners are looked at from last to first,
  // the first nonzero group found goes to the face, and it is then written back to all three
  // corners: with {5, 0, 7} the point that had group 5 ends in group 7 too.
  struct Case {
    const char* name;
    std::array<std::uint32_t, 3> groups;
    std::uint32_t expected;
  } cases[] = {
      {"no corner grouped", {0, 0, 0}, 0},
      {"the last corner wins", {5, 0, 7}, 7},
      {"the middle corner before the first", {5, 4, 0}, 4},
      {"only the first corner", {5, 0, 0}, 5},
  };
  for (const Case& c : cases) {
    AdvancingFront front = front_on({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    for (std::uint32_t k = 1; k <= 3; ++k) front.point(k).group = c.groups[k - 1];
    const std::uint32_t face = front.add_face({1, 2, 3});
    EXPECT_EQ(front.face(face).group, c.expected) << c.name;
    for (std::uint32_t k = 1; k <= 3; ++k) EXPECT_EQ(front.point(k).group, c.expected) << c.name;
  }
}

TEST(AdvancingFront, FrontNumbersDropToOneBeyondTheNearestCorner) {
  // The limit is the smallest of the three numbers plus one, and only larger numbers are lowered
  // to it. For {3, 5, 1000} the limit is 4, giving {3, 4, 4}; for {2, 2, 3} it is 3 and nothing
  // changes.
  struct Case {
    std::array<std::uint32_t, 3> before;
    std::array<std::uint32_t, 3> after;
  } cases[] = {
      {{0, 1000, 1000}, {0, 1, 1}},
      {{3, 5, 1000}, {3, 4, 4}},
      {{2, 2, 3}, {2, 2, 3}},
  };
  for (const Case& c : cases) {
    AdvancingFront front = front_on({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    for (std::uint32_t k = 1; k <= 3; ++k) front.point(k).front_number = c.before[k - 1];
    front.add_face({1, 2, 3});
    for (std::uint32_t k = 1; k <= 3; ++k) EXPECT_EQ(front.point(k).front_number, c.after[k - 1]);
  }
}

TEST(AdvancingFront, VolumeFollowsTheLiveFaces) {
  EXPECT_NEAR(tetrahedron_front().volume, 1.0 / 6.0, 1e-15);
  EXPECT_NEAR(tetrahedron_front(true).volume, -1.0 / 6.0, 1e-15);
  AdvancingFront front = tetrahedron_front();
  // Each deletion takes back what the face had added to the volume, so an emptied front returns to
  // zero up to rounding.
  for (std::uint32_t f = 1; f <= 4; ++f) front.delete_face(f);
  EXPECT_NEAR(front.volume, 0.0, 1e-15);
  EXPECT_EQ(front.live_faces, 0u);
}

// The ray of the inside test leaves the centroid along (0.123871, 0.15432,
// −0.43989); it passes through q.
const Vector3 kOnRay = kCentroid + Vector3{0.123871, 0.15432, -0.43989} * 2.0;

TEST(AdvancingFront, InsideCountsTheFacesTheRayMeets) {
  struct Case {
    const char* name;
    std::vector<Vector3> extra_face;  // empty: none
    Vector3 query;
    bool expected;
  } cases[] = {
      {"the centroid", {}, kCentroid, true},
      {"beyond the box", {}, {2, 2, 2}, false},
      {"below the box on the ray's far side", {}, {0.25, 0.25, 3}, false},
      {"a collinear face on the ray is ignored",
       {kOnRay - Vector3{1, 0, 0}, kOnRay, kOnRay + Vector3{1, 0, 0}},
       kCentroid,
       true},
      {"a thin face on the ray counts",
       {kOnRay - Vector3{1, 0.1, 0}, kOnRay + Vector3{1, -0.1, 0}, kOnRay + Vector3{0, 0.1, 0}},
       kCentroid,
       false},
  };
  // An odd number of faces met means inside. From the centroid the ray leaves through one face;
  // the thin extra face makes it two, hence outside, while the collinear one has no area to be
  // met. From (0.25, 0.25, 3) the ray does descend, but at z = 1 it has already drifted to about
  // (0.81, 0.95) and passes the tetrahedron by.
  for (const Case& c : cases) {
    AdvancingFront front = tetrahedron_front();
    if (!c.extra_face.empty()) {
      std::array<std::uint32_t, 3> corners{};
      for (int i = 0; i < 3; ++i) corners[i] = front.add_point(c.extra_face[i], 0);
      front.add_face(corners);
    }
    EXPECT_EQ(front.inside(c.query), c.expected) << c.name;
  }
  // Many points at once: each its own answer.
  const std::vector<Vector3> points{kCentroid, {2, 2, 2}, {0.25, 0.25, 3}, kCentroid};
  EXPECT_EQ(tetrahedron_front().inside_each(points), (std::vector<bool>{true, false, false, true}));
  EXPECT_TRUE(tetrahedron_front().inside_each({}).empty());
  // Deleted faces do not count.
  AdvancingFront front = tetrahedron_front();
  front.delete_face(1);
  front.delete_face(2);
  front.delete_face(3);
  front.delete_face(4);
  EXPECT_FALSE(front.inside(kCentroid));
}

// Many points at once skip the faces whose ray test cannot count them; the
// answers must stay those of one point at a time, which tests every face,
// for the points where rounding decides: on corners and edges of faces and
// on the rays through them, near faces almost along the ray, by deleted ones.
TEST(AdvancingFront, InsideOfManyPointsAnswersAsOnePointAtATime) {
  AdvancingFront front = tetrahedron_front();
  // This has to be the direction that the inside test itself uses; with another one the shifted
  // points would no longer line up with the corners and edges they are meant to graze.
  const Vector3 ray{0.123871, 0.15432, -0.43989};
  const std::vector<std::array<Vector3, 3>> extra{
      {Vector3{0.5, 0.5, -1}, {1.5, 0.5, -1}, {0.5, 1.5, -1.2}},
      // Almost along the ray, and exactly along it.
      {Vector3{-1, -1, 0}, Vector3{-1, -1, 0} + ray * 3.0 + Vector3{1e-13, 0, 0}, {-0.5, -1, 0.1}},
      {Vector3{-1, 2, 0}, Vector3{-1, 2, 0} + ray * 3.0, {-0.5, 2, 0.1}},
      // Thin and tiny.
      {Vector3{0, 0, 2}, {1, 1e-9, 2}, {2, 0, 2}},
      {Vector3{0.3, 0.3, 0.1}, {0.3 + 1e-7, 0.3, 0.1}, {0.3, 0.3 + 1e-7, 0.1}},
      // Deleted below.
      {Vector3{-2, -2, 1}, {3, -2, 1}, {-2, 3, 1}},
  };
  for (const auto& face : extra) {
    std::array<std::uint32_t, 3> numbers{};
    for (int i = 0; i < 3; ++i) numbers[i] = front.add_point(face[i], 0);
    const std::uint32_t number = front.add_face(numbers);
    // The last face is recognised by its address, which works only because the loop takes its
    // elements by reference. It is added first and then deleted, so it stays in the face list with
    // its flag set.
    if (&face == &extra.back()) front.delete_face(number);
  }
  // Corners, edge points and a lattice, each also moved along the ray so
  // that the ray back meets exactly that spot.
  std::vector<Vector3> spots;
  // The list still holds the deleted face, so points are also placed on a face that must not
  // count.
  for (const FrontFace& f : front.faces) {
    const auto corners = front.triangle(f.corners);
    for (int a = 0; a < 3; ++a) {
      // The remainder closes the triangle: for a = 2 the edge runs from the last corner back to
      // the first.
      const Vector3 edge = corners[(a + 1) % 3] - corners[a];
      for (const double along : {0.0, 0.5, 0.3}) spots.push_back(corners[a] + edge * along);
    }
  }
  for (int x = 0; x < 5; ++x) {
    for (int y = 0; y < 5; ++y) {
      // Steps of 0.25 are exact in binary, so many of these points lie exactly on the
      // tetrahedron's planes, edges and corners.
      for (int z = 0; z < 5; ++z) spots.push_back(Vector3{x * 0.25, y * 0.25, z * 0.25});
    }
  }
  // Eight points a few units in the last place apart make a box of the
  // tree as tight as the rounding it must allow for.
  std::vector<Vector3> points;
  for (const Vector3& spot : spots) {
    for (const double along : {0.0, 0.5, 2.0}) {
      for (int corner = 0; corner < 8; ++corner) {
        // The three bits of the corner number choose the sign along x, y and z. Corner 5, binary
        // 101, moves up in x and z and down in y.
        const Vector3 jitter{corner & 1 ? 1e-15 : -1e-15, corner & 2 ? 1e-15 : -1e-15, corner & 4 ? 1e-15 : -1e-15};
        points.push_back(spot + ray * along + jitter);
      }
    }
  }
  const std::vector<bool> together = front.inside_each(points);
  ASSERT_EQ(together.size(), points.size());
  std::size_t inside = 0;
  for (std::size_t k = 0; k < points.size(); ++k) {
    // The number printed on failure leads back to the spot: 24 points are made from each, so k /
    // 24 is its index in spots.
    EXPECT_EQ(together[k], front.inside(points[k])) << k;
    inside += together[k] ? 1 : 0;
  }
  // Both answers must occur. If all points fell on one side, the comparison above would also pass
  // for a test that gives a constant answer.
  EXPECT_GT(inside, 0u);
  EXPECT_LT(inside, points.size());
}

TEST(AdvancingFront, SameSideCountsCrossingsOfLiveCandidates) {
  AdvancingFront front = tetrahedron_front();
  const std::vector<std::uint32_t> none;
  const std::vector<std::uint32_t> all{1, 2, 3, 4};
  // From the centroid through face 4 (1, 2, 3), which lies in the plane y = 0.
  const Vector3 below{0.25, -1, 0.25};
  // Only the faces handed over are looked at. With an empty list no crossing is found, and the two
  // points count as being on the same side although face 4 lies between them.
  EXPECT_TRUE(front.same_side(kCentroid, below, std::span<const std::uint32_t>(none)));
  EXPECT_FALSE(front.same_side(kCentroid, below, std::span<const std::uint32_t>(all)));
  EXPECT_TRUE(front.same_side(kCentroid, {0.2, 0.2, 0.2}, std::span<const std::uint32_t>(all)));
  // Both ends outside, through two faces.
  EXPECT_TRUE(front.same_side({0.25, -1, 0.25}, {0.25, 2, 0.25}, std::span<const std::uint32_t>(all)));

  // Without a list of candidates the faces come from the face tree, which does not exist yet. The
  // exception is caught by hand so that its message can be compared as well.
  try {
    front.same_side(kCentroid, below, std::nullopt);
    ADD_FAILURE() << "no internal fault";
  } catch (const error::InternalFault& fault) {
    EXPECT_EQ(fault.message(), "create_trees builds the face tree before same_side");
  }
  front.create_trees();
  ASSERT_TRUE(front.face_tree.has_value());
  EXPECT_FALSE(front.same_side(kCentroid, below, std::nullopt));
  // The tree was built while face 4 was live. Deleting the face must take effect without building
  // the tree again, and also when a caller's list still names it.
  front.delete_face(4);
  EXPECT_TRUE(front.same_side(kCentroid, below, std::nullopt));
  EXPECT_TRUE(front.same_side(kCentroid, below, std::span<const std::uint32_t>(all)));

  const std::vector<std::uint32_t> missing{9};
  EXPECT_THROW(front.same_side(kCentroid, below, std::span<const std::uint32_t>(missing)), error::InternalFault);
}

TEST(AdvancingFront, CreateTreesNeedsPoints) {
  AdvancingFront front;
  front.create_trees();
  EXPECT_FALSE(front.face_tree.has_value());
}

TEST(AdvancingFront, LocalsSplitsByCentroidDistanceKeepingOrder) {
  AdvancingFront front = tetrahedron_front();
  const std::vector<std::uint32_t> candidates{4, 1, 2, 3};
  // Face 2 is the base face and is near whatever its distance: its 2/9 is above 0.12 just as for
  // faces 3 and 4, which go to the far list.
  const auto [near, far] = front.locals(candidates, 2, {0, 0, 0}, 0.12);
  // Squared centroid distances from the origin: 1/3 for face 1, 2/9 for the
  // others. With r² = 0.12 only the base face is near.
  EXPECT_EQ(near, std::vector<std::uint32_t>{2});
  EXPECT_EQ(far, (std::vector<std::uint32_t>{4, 1, 3}));
  const auto [near_all, far_none] = front.locals(candidates, 2, {0, 0, 0}, 1.0);
  EXPECT_EQ(near_all, candidates);
  EXPECT_TRUE(far_none.empty());
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A comparison with NaN is false, so no distance passes as near and only the base face, known by
  // its number, stays.
  const auto [near_nan, far_nan] = front.locals(candidates, 1, {nan, 0, 0}, 1.0);
  EXPECT_EQ(near_nan, std::vector<std::uint32_t>{1});
  EXPECT_EQ(far_nan, (std::vector<std::uint32_t>{4, 2, 3}));
}

TEST(AdvancingFront, RenumberLocallyNumbersPointsByFirstAppearance) {
  AdvancingFront front = tetrahedron_front();
  // There must be one entry for each front point before any renumbering, with 0 meaning not
  // numbered yet.
  front.local_numbers.assign(front.points.size(), 0);
  std::vector<std::uint32_t> points(6, 0);
  std::uint32_t count = 0;
  EXPECT_EQ(front.renumber_locally({3, 1, 4}, points, count), (std::array<std::uint32_t, 3>{1, 2, 3}));
  // Numbers carry over from the call before: point 1 already has 2 and point 4 has 3, so only
  // point 2 is new and gets 4.
  EXPECT_EQ(front.renumber_locally({1, 2, 4}, points, count), (std::array<std::uint32_t, 3>{2, 4, 3}));
  ASSERT_EQ(count, 4u);
  points.resize(count);
  EXPECT_EQ(points, (std::vector<std::uint32_t>{3, 1, 4, 2}));
  // Without room for three more numbers it is an internal fault.
  std::vector<std::uint32_t> small(2, 0);
  std::uint32_t none = 0;
  // Room for three is demanded whatever the corners are. Points 1, 2 and 3 already have local
  // numbers here, and the call still fails.
  EXPECT_THROW(front.renumber_locally({1, 2, 3}, small, none), error::InternalFault);
  // A number no point has, or 0, is a fault before anything is numbered.
  std::uint32_t at = 0;
  for (const std::uint32_t missing : {0u, static_cast<std::uint32_t>(front.points.size()) + 1}) {
    EXPECT_THROW(front.renumber_locally({1, missing, 2}, points, at), error::InternalFault);
    EXPECT_EQ(at, 0u);
  }
}

TEST(AdvancingFront, RenumberFaceLocallyNumbersAsTheCheckedRenumbering) {
  AdvancingFront checked = tetrahedron_front();
  // Renumbering writes into the front's local numbers, so each variant needs its own front; on a
  // shared one the second call would find the first one's numbers.
  AdvancingFront unchecked = tetrahedron_front();
  checked.local_numbers.assign(checked.points.size(), 0);
  unchecked.local_numbers.assign(unchecked.points.size(), 0);
  // Twelve places are enough for four faces of three new corners each. The unchecked variant gets
  // a bare pointer without a length, so the caller has to provide that room.
  std::vector<std::uint32_t> checked_points(12, 0);
  std::vector<std::uint32_t> unchecked_points(12, 0);
  std::uint32_t checked_count = 0;
  std::uint32_t unchecked_count = 0;
  // The third face repeats a corner: points 2, 4, 3 and 1 were numbered 1 to 4 by then, so {4, 4,
  // 1} becomes {2, 2, 4}.
  const std::vector<std::array<std::uint32_t, 3>> faces{{2, 4, 3}, {1, 3, 4}, {4, 4, 1}, {2, 1, 3}};
  for (const auto& corners : faces) {
    EXPECT_EQ(unchecked.renumber_face_locally(corners, unchecked_points.data(), unchecked_count),
              checked.renumber_locally(corners, checked_points, checked_count));
  }
  EXPECT_EQ(unchecked_count, checked_count);
  EXPECT_EQ(unchecked_points, checked_points);
  EXPECT_EQ(unchecked.local_numbers, checked.local_numbers);
}

}  // namespace
}  // namespace vossic::tools::tetrahedralize::advancing_front
