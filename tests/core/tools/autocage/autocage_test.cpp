/*
 * Checks cage building at two levels: whole runs of autocage on closed meshes, and the parts of
 * the growth loop driven by hand. In the hand-driven tests a polygon mesh becomes an InputMesh,
 * then an InputSurface in normalised units, and a CageGrowth on that surface is stepped until it
 * yields a closed cage or its budget is gone. The scale and translation taken from the InputMesh
 * bring results back to input units. Several tests centre on the front's mark: after mark(),
 * cage(map, true) must give back the cage as it stood then, whatever was moved, added or deleted
 * since.
 */
#include "core/tools/autocage/autocage.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <vector>

#include "core/tools/autocage/size_estimate.hpp"
#include "cage_checks.hpp"
#include "icosphere.hpp"
#include "torus.hpp"

namespace vossic::tools::autocage {
namespace {

// The flag is static, so the returned reference stays valid after the call. Its value 0 means no
// cancellation, in contrast to the flag of 1 in the cancellation test.
const CancelFlag& never() {
  static const CancelFlag flag{0};
  return flag;
}

// √a / 10 in input units for the default face count: the gap the default
// multiplier asks for.
double requested_gap(const PolygonMesh& mesh) {
  auto input = InputMesh::create(mesh);
  // Read before the move below, which hands the InputMesh over to the surface.
  const double scale = input->scale;
  const InputSurface surface = InputSurface::create(std::move(*input), 1.0);
  // 300 is the default face count, so this is the mean area per face; its square root is a typical
  // edge length, and multiplying by the scale turns the normalised length into input units.
  const double area = estimate(surface).area / 300.0;
  return std::sqrt(area) / 10.0 * scale;
}

struct Fixture {
  const char* name;
  PolygonMesh mesh;
};

// The checks complement each other: an empty fault string means closed and manifold, a positive
// volume means the faces point outward, and no crossing pairs means the cage doesn't cut itself.
TEST(Autocage, EnclosesTheFixturesClosedOutwardAndAtAGap) {
  for (const Fixture& fixture : {Fixture{"icosphere", icosphere(2)}, Fixture{"torus", torus()}}) {
    SCOPED_TRACE(fixture.name);
    const auto cage = autocage(fixture.mesh, AutocageParameters{}, never());
    ASSERT_TRUE(cage.has_value()) << to_string(cage.error());
    EXPECT_EQ(manifold_fault(*cage), "");
    EXPECT_GT(signed_volume(*cage), 0.0);
    EXPECT_EQ(crossing_pairs(*cage), 0u);
    // A point inside an outward-facing closed cage is wound around exactly once; outside it would
    // give 0, and with reversed faces −1.
    for (const Vector3& p : fixture.mesh.positions) EXPECT_NEAR(winding_number(*cage, p), 1.0, 1e-6);
    const double gap = smallest_gap(*cage, fixture.mesh);
    EXPECT_GT(gap, 0.0);
    // From half to twice the default count of 300: the count is a target, not an exact promise.
    EXPECT_GE(cage->triangles.size(), 150u);
    EXPECT_LE(cage->triangles.size(), 600u);
    std::cout << fixture.name << ": " << cage->triangles.size() << " faces, smallest gap "
              << gap / requested_gap(fixture.mesh) << " of sqrt(a)/10\n";
  }
}

}  // namespace
}  // namespace vossic::tools::autocage

namespace vossic::tools::autocage {
namespace {

// The mesh is taken by value, so the caller's base mesh stays unchanged for the comparison.
// Scaling comes before the shift, the same order in which the tests map the expected cage
// positions.
PolygonMesh moved(PolygonMesh mesh, double scale, const Vector3& shift) {
  for (Vector3& p : mesh.positions) p = p * scale + shift;
  return mesh;
}

// Multiplying by a power of two changes only the exponent of a double, so it adds no rounding of
// its own. That is why this test can ask for identical bits where the one with factor 7 needs a
// tolerance.
TEST(Autocage, ScalingByEightAndAShiftMovesTheCageBitForBit) {
  const PolygonMesh base = rounded(icosphere(2));
  const Vector3 shift{16, -8, 4};
  const auto cage = autocage(base, AutocageParameters{}, never());
  const auto other = autocage(moved(base, 8.0, shift), AutocageParameters{}, never());
  ASSERT_TRUE(cage && other);
  EXPECT_EQ(cage->triangles, other->triangles);
  ASSERT_EQ(cage->positions.size(), other->positions.size());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < cage->positions.size(); ++i) {
    const Vector3 expected = cage->positions[i] * 8.0 + shift;
    // Compares bytes, not values, so even 0.0 against −0.0 counts as a difference. Mismatches are
    // summed to give one failure with a total instead of one for each vertex.
    differing += std::memcmp(&expected, &other->positions[i], sizeof(Vector3)) != 0 ? 1 : 0;
  }
  EXPECT_EQ(differing, 0u);
}

// Seven is not a power of two, so the scaled input is rounded and the two runs start from slightly
// different numbers. Only the face count and the largest vertex deviation are compared, the latter
// against 1.4e-8.
TEST(Autocage, ScalingBySevenKeepsTheCageUpToRounding) {
  const PolygonMesh base = icosphere(2);
  const Vector3 shift{10, -3, 2};
  const auto cage = autocage(base, AutocageParameters{}, never());
  const auto other = autocage(moved(base, 7.0, shift), AutocageParameters{}, never());
  ASSERT_TRUE(cage && other);
  EXPECT_EQ(cage->triangles.size(), other->triangles.size());
  if (cage->positions.size() != other->positions.size()) return;
  double worst = 0.0;
  for (std::size_t i = 0; i < cage->positions.size(); ++i) {
    worst = std::max(worst, (cage->positions[i] * 7.0 + shift - other->positions[i]).length());
  }
  EXPECT_LT(worst, 1e-9 * 14.0);
}

// The driver's loop with a full copy of the cage (in normalised units) after
// every progressing step: what the journal must reproduce.
std::expected<TriangleMesh, AutocageError> grow_with_copies(const InputSurface& surface, CageGrowth cage_growth,
                                                            const GrowthLimits& growth) {
  const auto map = [](const Vector3& p) { return p; };
  std::optional<TriangleMesh> snapshot;
  Restarts restarts;
  // Each pass costs one unit of budget, including a pass that restarts and therefore steps twice.
  for (std::uint64_t budget = growth.budget; budget > 0; --budget) {
    StepOutcome outcome = cage_growth.step();
    // Once the restarts are used up, a request is ignored and the present growth simply carries
    // on.
    if (cage_growth.restart_requested && restarts.allowed()) {
      // The original area is passed each time, not the last enlarged one, because Restarts itself
      // remembers the earlier restarts. The gap stays the same throughout.
      const double area = restarts.next_area(growth.area, cage_growth.faces_too_small);
      cage_growth = *seeded_growth(surface, area, growth.gap, never());
      outcome = cage_growth.step();
    }
    // Tested after a possible restart, so it sees the new growth's first step. An older snapshot
    // stays in place until a step of the new growth reports progress.
    if (outcome == StepOutcome::Progress) snapshot = cage_growth.cage(map);
    if (outcome == StepOutcome::Finished) {
      // The cage of the last progressing step wins over the current one; the current one serves
      // only if no step has progressed.
      const TriangleMesh cage = snapshot ? *snapshot : cage_growth.cage(map);
      // An open cage isn't returned: the loop goes on spending budget, and running out of it is
      // what ends in EnclosingFailed.
      if (is_closed(cage)) return finished_cage(cage, surface, growth);
    }
  }
  return std::unexpected(AutocageErrorKind::EnclosingFailed);
}

// An open square of side h in the plane y = 0, facing −y.
PolygonMesh open_square(double h) {
  return PolygonMesh{{{0, 0, 0}, {h, 0, 0}, {h, 0, h}, {0, 0, h}}, {4}, {0, 3, 2, 1}};
}

// Grows each case twice from the same seed arguments, once with grow_cage and once with the
// copying loop above, and asks for the same triangles and bit-identical positions.
TEST(Autocage, TheJournalledSnapshotMatchesACopyPerStep) {
  struct Case {
    const char* name;
    PolygonMesh mesh;
    int faces;
    double gap_factor;  // the clamped gap multiplier
    bool closes;
  } cases[] = {
      {"icosphere", icosphere(2), 300, 1.0, true},
      {"torus", torus(), 300, 1.0, true},
      // A step cuts an ear and then gives the loop's last triangle back to
      // the front: it reports no progress but has added a face, so the
      // marked cage must be rebuilt from before the ear.
      {"open square, an ear cut before a fall back", open_square(0.01 + 1.99 * 64238.0 / 65535.0), 32, 0.1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto input = InputMesh::create(c.mesh);
    ASSERT_TRUE(input);
    const double scale = input->scale;
    const Vector3 translation = input->translation;
    const Vector3 x = input->extent;
    // The second argument is the surface area of the bounding box divided by the face count: an
    // extent of 1 × 1 × 1 with 300 faces gives 6 / 300 = 0.02. The finer area below can only be
    // estimated once the surface exists.
    const InputSurface surface = InputSurface::create(std::move(*input), 2.0 * (x.x * x.y + x.x * x.z + x.y * x.z) / c.faces);
    const double area = estimate(surface).area / c.faces;
    // A factor of 1.0 asks for a tenth of √area, and the open square's 0.1 for a hundredth.
    const double gap = c.gap_factor * std::sqrt(area) / 10.0;
    const GrowthLimits growth{area, gap, 300000, scale, translation};
    // A separate copy for grow_cage, so that the second run has the full budget whatever the first
    // does to its limits.
    GrowthLimits spent = growth;
    const auto journalled = grow_cage(surface, *seeded_growth(surface, area, gap, never()), spent, never());
    const auto copied = grow_with_copies(surface, *seeded_growth(surface, area, gap, never()), growth);
    // Both runs must agree on success before either result is dereferenced.
    ASSERT_EQ(journalled.has_value(), copied.has_value());
    EXPECT_EQ(journalled.has_value(), c.closes);
    if (!journalled) continue;
    EXPECT_EQ(journalled->triangles, copied->triangles);
    // Must stop the test on a mismatch, since memcmp below reads as many bytes from both arrays.
    ASSERT_EQ(journalled->positions.size(), copied->positions.size());
    EXPECT_EQ(std::memcmp(journalled->positions.data(), copied->positions.data(),
                          copied->positions.size() * sizeof(Vector3)),
              0);
  }
}

// Spots add up while jumps multiply: two spots give 1 + 0.01 + 0.01 = 1.02, two jumps 1.5 · 1.5 =
// 2.25, and one of each 1.515 in either order. The tolerance of 1e-12 tells 1.02 from a compounded
// 1.0201.
TEST(Autocage, RestartsStepTheAreaBySpotOrJumpItForSize) {
  struct Case {
    const char* name;
    std::vector<bool> for_size;
    double area;
  } cases[] = {
      {"two spots", {false, false}, 1.02},
      {"one jump for size", {true}, 1.5},
      {"a jump, then a spot", {true, false}, 1.5 * 1.01},
      {"a spot, then a jump", {false, true}, 1.5 * 1.01},
      {"two jumps", {true, true}, 2.25},
  };
  for (const Case& c : cases) {
    Restarts restarts;
    double area = 0.0;
    for (bool for_size : c.for_size) area = restarts.next_area(1.0, for_size);
    EXPECT_NEAR(area, c.area, 1e-12) << c.name;
  }
  Restarts restarts;
  // Both kinds draw on one allowance: four jumps and three spots use it up, and an eighth restart
  // is refused.
  for (int i = 0; i < 7; ++i) {
    EXPECT_TRUE(restarts.allowed());
    restarts.next_area(1.0, i % 2 == 0);
  }
  EXPECT_FALSE(restarts.allowed());
}

TEST(Autocage, AnOpenCageIsNeverReturned) {
  // A lone seed face with hole filling finished: every step reports
  // Finished, but one face is no cage, so the budget runs out.
  const InputSurface surface = InputSurface::create(*InputMesh::create(icosphere(1)), 0.05);
  CageGrowth cage_growth(surface, std::nullopt, 0.05, 0.02);
  cage_growth.filling_holes = true;
  ASSERT_EQ(cage_growth.front.live_faces.size(), 1u);
  // A budget of 50 keeps the run short; scale 1 and a zero translation leave positions unmapped.
  GrowthLimits growth{0.05, 0.02, 50, 1.0, Vector3{}};
  const auto cage = grow_cage(surface, std::move(cage_growth), growth, never());
  ASSERT_FALSE(cage.has_value());
  EXPECT_EQ(cage.error(), AutocageError(AutocageErrorKind::EnclosingFailed));
}

// The two faces back to back have each edge in two faces and fail only for having fewer than four
// faces. The last case adds a fifth face to the tetrahedron, which puts edge 0–1 in three faces.
TEST(Autocage, ClosedMeansEveryEdgeInTwoFacesAndFourFaces) {
  struct Case {
    const char* name;
    TriangleMesh mesh;
    bool closed;
  };
  // All four positions coincide, so the verdict has to come from the indices alone.
  const std::vector<Vector3> four(4);
  const Case cases[] = {
      {"tetrahedron", {four, {{0, 1, 2}, {0, 3, 1}, {1, 3, 2}, {2, 3, 0}}}, true},
      {"two faces back to back", {four, {{0, 1, 2}, {0, 2, 1}}}, false},
      {"open fan", {four, {{0, 1, 2}, {0, 2, 3}, {0, 3, 1}}}, false},
      {"an edge in three faces", {four, {{0, 1, 2}, {0, 3, 1}, {1, 3, 2}, {2, 3, 0}, {0, 1, 3}}}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_closed(c.mesh), c.closed) << c.name;
}

// The error must be Cancelled and not EnclosingFailed, so that callers can tell a stop on request
// from a failed growth.
TEST(Autocage, ACancelledFlagStopsBeforeTheFirstStep) {
  const CancelFlag set{1};
  const auto cage = autocage(icosphere(1), AutocageParameters{}, set);
  ASSERT_FALSE(cage.has_value());
  EXPECT_EQ(cage.error(), AutocageError(AutocageErrorKind::Cancelled));
}

}  // namespace
}  // namespace vossic::tools::autocage

namespace vossic::tools::autocage {
namespace {

TEST(Autocage, TheCageAtTheMarkIgnoresLaterMoves) {
  const InputSurface surface = InputSurface::create(*InputMesh::create(icosphere(2)), 0.05);
  CageGrowth cage_growth(surface, std::nullopt, 0.05, 0.02);
  for (int i = 0; i < 60; ++i) cage_growth.step();
  // Not the identity, so the rebuilt cage matches only if the map is also applied to positions
  // taken from the journal.
  const auto map = [](const Vector3& p) { return p * 2.0 - Vector3{1, 2, 3}; };
  cage_growth.front.mark();
  const TriangleMesh at_mark = cage_growth.cage(map);
  // Move some vertices, one of them twice: the first position is kept.
  const std::vector<std::size_t>& live = cage_growth.front.live_vertices;
  // The loop below indexes up to live[10], which needs at least eleven live vertices.
  ASSERT_GT(live.size(), 10u);
  for (std::size_t k : {3u, 7u, 3u, 10u}) {
    cage_growth.front.relocate(live[k], cage_growth.front.vertices[live[k]].position + Vector3{0.01, 0, 0});
  }
  // Four moves touch three distinct vertices, and the journal holds one entry for each.
  EXPECT_EQ(cage_growth.front.journal().size(), 3u);
  const TriangleMesh rebuilt = cage_growth.cage(map, true);
  EXPECT_EQ(rebuilt.triangles, at_mark.triangles);
  ASSERT_EQ(rebuilt.positions.size(), at_mark.positions.size());
  EXPECT_EQ(std::memcmp(rebuilt.positions.data(), at_mark.positions.data(), at_mark.positions.size() * sizeof(Vector3)),
            0);
  // Without the flag the cage shows the present state: vertex 3 moved by 0.01 twice, which the map
  // doubles to about 0.04 in x.
  EXPECT_NE(cage_growth.cage(map).positions[3], at_mark.positions[3]);
  // A new mark forgets the old positions.
  cage_growth.front.mark();
  EXPECT_TRUE(cage_growth.front.journal().empty());
  EXPECT_EQ(cage_growth.cage(map, true).positions[3], cage_growth.cage(map).positions[3]);
}

TEST(Autocage, TheCageAtTheMarkSurvivesAddedAndDeletedFaces) {
  const InputSurface surface = InputSurface::create(*InputMesh::create(icosphere(2)), 0.05);
  CageGrowth cage_growth(surface, std::nullopt, 0.05, 0.02);
  for (int i = 0; i < 60; ++i) cage_growth.step();
  const auto map = [](const Vector3& p) { return p * 2.0 - Vector3{1, 2, 3}; };
  cage_growth.front.mark();
  const TriangleMesh at_mark = cage_growth.cage(map);
  // Grow on, then delete the newest faces (the vertices they leave without
  // edges go too) and some older ones, moving a vertex between deletions.
  for (int i = 0; i < 40; ++i) cage_growth.step();
  // At least six faces more than at the mark, enough for the six deletions from the back of the
  // list.
  ASSERT_GT(cage_growth.front.live_faces.size(), at_mark.triangles.size() + 5);
  const std::size_t records = cage_growth.front.vertices.size();
  // back() is read afresh on every pass because each deletion changes the list of live faces.
  for (int k = 0; k < 6; ++k) cage_growth.front.delete_face(cage_growth.front.live_faces.back(), cage_growth.next_generation);
  cage_growth.front.relocate(cage_growth.front.live_vertices[2], cage_growth.front.vertices[cage_growth.front.live_vertices[2]].position * 1.01);
  // These indices also refer to the list as the previous deletion left it.
  for (std::size_t k : {0u, 5u, 9u}) cage_growth.front.delete_face(cage_growth.front.live_faces[k], cage_growth.next_generation);
  std::size_t deleted_vertices = 0;
  // Deleted vertices keep their record and are only flagged, so they can be counted by index. The
  // check below makes sure that the rebuild really has to cope with deleted vertices.
  for (std::size_t v = 0; v < records; ++v) deleted_vertices += cage_growth.front.vertices[v].deleted ? 1 : 0;
  EXPECT_GT(deleted_vertices, 0u);

  const TriangleMesh rebuilt = cage_growth.cage(map, true);
  EXPECT_EQ(rebuilt.triangles, at_mark.triangles);
  ASSERT_EQ(rebuilt.positions.size(), at_mark.positions.size());
  EXPECT_EQ(std::memcmp(rebuilt.positions.data(), at_mark.positions.data(), at_mark.positions.size() * sizeof(Vector3)),
            0);
}

}  // namespace
}  // namespace vossic::tools::autocage
