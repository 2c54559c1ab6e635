#include "core/tools/autocage/autocage.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <iostream>

#include "core/tools/autocage/size_estimate.hpp"
#include "cage_checks.hpp"
#include "icosphere.hpp"
#include "torus.hpp"

namespace vossic::tools::autocage {
namespace {

const CancelFlag& never() {
  static const CancelFlag flag{0};
  return flag;
}

// √a / 10 in input units for the default face count: the gap the default
// multiplier asks for.
double requested_gap(const PolygonMesh& mesh) {
  auto input = InputMesh::create(mesh);
  const double scale = input->scale;
  const InputSurface surface = InputSurface::create(std::move(*input), 1.0);
  const double area = estimate(surface).area / 300.0;
  return std::sqrt(area) / 10.0 * scale;
}

struct Fixture {
  const char* name;
  PolygonMesh mesh;
};

TEST(Autocage, EnclosesTheFixturesClosedOutwardAndAtAGap) {
  for (const Fixture& fixture : {Fixture{"icosphere", icosphere(2)}, Fixture{"torus", torus()}}) {
    SCOPED_TRACE(fixture.name);
    const auto cage = autocage(fixture.mesh, AutocageParameters{}, never());
    ASSERT_TRUE(cage.has_value()) << to_string(cage.error());
    EXPECT_EQ(manifold_fault(*cage), "");
    EXPECT_GT(signed_volume(*cage), 0.0);
    EXPECT_EQ(crossing_pairs(*cage), 0u);
    for (const Vector3& p : fixture.mesh.positions) EXPECT_NEAR(winding_number(*cage, p), 1.0, 1e-6);
    const double gap = smallest_gap(*cage, fixture.mesh);
    EXPECT_GT(gap, 0.0);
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

PolygonMesh moved(PolygonMesh mesh, double scale, const Vector3& shift) {
  for (Vector3& p : mesh.positions) p = p * scale + shift;
  return mesh;
}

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
    differing += std::memcmp(&expected, &other->positions[i], sizeof(Vector3)) != 0 ? 1 : 0;
  }
  EXPECT_EQ(differing, 0u);
}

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

// The driver's loop with a full copy of the cage after every progressing
// step: what the journal must reproduce.
std::expected<TriangleMesh, AutocageError> grow_with_copies(const InputSurface& surface, Engine engine,
                                                            const Growth& growth) {
  const auto map = [&](const Vector3& p) { return p * growth.scale - growth.translation; };
  std::optional<TriangleMesh> snapshot;
  int restarts = 0;
  for (std::uint64_t budget = growth.budget; budget > 0; --budget) {
    StepOutcome outcome = engine.step();
    if (engine.restart_requested && restarts < 7) {
      ++restarts;
      engine = seeded_engine(surface, growth.area + restarts * (growth.area / 100.0), growth.gap);
      outcome = engine.step();
    }
    if (outcome == StepOutcome::Progress) snapshot = engine.cage(map);
    if (outcome == StepOutcome::Finished) {
      const TriangleMesh cage = snapshot ? *snapshot : engine.cage(map);
      if (is_closed(cage)) return cage;
    }
  }
  return std::unexpected(AutocageErrorKind::EnclosingFailed);
}

TEST(Autocage, TheJournalledSnapshotMatchesACopyPerStep) {
  for (const Fixture& fixture : {Fixture{"icosphere", icosphere(2)}, Fixture{"torus", torus()}}) {
    SCOPED_TRACE(fixture.name);
    auto input = InputMesh::create(fixture.mesh);
    ASSERT_TRUE(input);
    const double scale = input->scale;
    const Vector3 translation = input->translation;
    const InputSurface surface = InputSurface::create(std::move(*input), 0.05);
    const double area = estimate(surface).area / 300.0;
    const double gap = std::sqrt(area) / 10.0;
    const Growth growth{area, gap, 300000, scale, translation};
    const auto journalled = grow_cage(surface, seeded_engine(surface, area, gap), growth, never());
    const auto copied = grow_with_copies(surface, seeded_engine(surface, area, gap), growth);
    ASSERT_TRUE(journalled && copied);
    EXPECT_EQ(journalled->triangles, copied->triangles);
    ASSERT_EQ(journalled->positions.size(), copied->positions.size());
    EXPECT_EQ(std::memcmp(journalled->positions.data(), copied->positions.data(),
                          copied->positions.size() * sizeof(Vector3)),
              0);
  }
}

TEST(Autocage, AnOpenCageIsNeverReturned) {
  // A lone seed face with hole filling finished: every step reports
  // Finished, but one face is no cage, so the budget runs out.
  const InputSurface surface = InputSurface::create(*InputMesh::create(icosphere(1)), 0.05);
  Engine engine(surface, std::nullopt, 0.05, 0.02);
  engine.filling_holes = true;
  ASSERT_EQ(engine.front.live_faces.size(), 1u);
  const Growth growth{0.05, 0.02, 50, 1.0, Vector3{}};
  const auto cage = grow_cage(surface, std::move(engine), growth, never());
  ASSERT_FALSE(cage.has_value());
  EXPECT_EQ(cage.error(), AutocageError(AutocageErrorKind::EnclosingFailed));
}

TEST(Autocage, ClosedMeansEveryEdgeInTwoFacesAndFourFaces) {
  struct Case {
    const char* name;
    TriangleMesh mesh;
    bool closed;
  };
  const std::vector<Vector3> four(4);
  const Case cases[] = {
      {"tetrahedron", {four, {{0, 1, 2}, {0, 3, 1}, {1, 3, 2}, {2, 3, 0}}}, true},
      {"two faces back to back", {four, {{0, 1, 2}, {0, 2, 1}}}, false},
      {"open fan", {four, {{0, 1, 2}, {0, 2, 3}, {0, 3, 1}}}, false},
      {"an edge in three faces", {four, {{0, 1, 2}, {0, 3, 1}, {1, 3, 2}, {2, 3, 0}, {0, 1, 3}}}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_closed(c.mesh), c.closed) << c.name;
}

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
  Engine engine(surface, std::nullopt, 0.05, 0.02);
  for (int i = 0; i < 60; ++i) engine.step();
  const auto map = [](const Vector3& p) { return p * 2.0 - Vector3{1, 2, 3}; };
  engine.front.mark_positions();
  const TriangleMesh at_mark = engine.cage(map);
  // Move some vertices, one of them twice: the first position is kept.
  const std::vector<std::size_t>& live = engine.front.live_vertices;
  ASSERT_GT(live.size(), 10u);
  for (std::size_t k : {3u, 7u, 3u, 10u}) {
    engine.front.relocate(live[k], engine.front.vertices[live[k]].position + Vector3{0.01, 0, 0});
  }
  EXPECT_EQ(engine.front.journal().size(), 3u);
  const TriangleMesh rebuilt = engine.cage(map, true);
  EXPECT_EQ(rebuilt.triangles, at_mark.triangles);
  ASSERT_EQ(rebuilt.positions.size(), at_mark.positions.size());
  EXPECT_EQ(std::memcmp(rebuilt.positions.data(), at_mark.positions.data(), at_mark.positions.size() * sizeof(Vector3)),
            0);
  EXPECT_NE(engine.cage(map).positions[3], at_mark.positions[3]);
  // A new mark forgets the old positions.
  engine.front.mark_positions();
  EXPECT_TRUE(engine.front.journal().empty());
  EXPECT_EQ(engine.cage(map, true).positions[3], engine.cage(map).positions[3]);
}

}  // namespace
}  // namespace vossic::tools::autocage
