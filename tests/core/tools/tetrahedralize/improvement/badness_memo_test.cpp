#include "core/tools/tetrahedralize/improvement/badness_memo.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "tests/core/tools/tetrahedralize/improvement/swap_fixtures.hpp"

namespace vossic::tools::tetrahedralize::improvement::badness_memo {
namespace {

using swap_fixtures::edge_shell;

// Every value the memo gives equals the badness worked out afresh, bit for bit.
void expect_fresh(BadnessMemo& memo, const Mesh& mesh, const char* name) {
  for (ElementIndex e = 0; e < mesh.volume_elements().size(); ++e) {
    EXPECT_EQ(memo.badness(mesh, e), swap_values::shape_badness(mesh, mesh.volume_element(e).corners))
        << name << ", element " << e;
  }
}

// Each change between two sweeps, then a refresh: no value outlives what it
// was worked out from.
TEST(BadnessMemo, ValuesFollowTheElementsAndPoints) {
  struct Case {
    const char* name;
    std::function<void(Mesh&)> change;
  } cases[] = {
      {"nothing changed", [](Mesh&) {}},
      {"an element rewritten", [](Mesh& m) { m.volume_element(1).corners = {1, 2, 5, 3}; }},
      {"the last element moved into the first's place",
       [](Mesh& m) {
         m.volume_element(0).deleted = true;
         m.compress();
       }},
      {"a ring point moved", [](Mesh& m) { m.point(4).position.z = 0.25; }},
      {"a point added and an element on it",
       [](Mesh& m) {
         m.add_point({0.5, 0.5, 0.5});
         m.volume_element(2).corners[3] = static_cast<PointIndex>(m.points().size());
       }},
      {"the added point moved", [](Mesh& m) { m.point(static_cast<PointIndex>(m.points().size())).position.x = -0.5; }},
      {"the points renumbered",
       [](Mesh& m) {
         std::swap(m.point(1), m.point(2));
         for (std::size_t e = 0; e < m.volume_elements().size(); ++e) {
           for (PointIndex& c : m.volume_element(e).corners) c = c == 1 ? 2 : (c == 2 ? 1 : c);
         }
       }},
      {"a point dropped", [](Mesh& m) { m.remove_last_point(); m.volume_element(2).corners[3] = 3; }},
  };
  Mesh mesh = edge_shell(6, 0.8);
  BadnessMemo memo;
  memo.refresh(mesh);
  expect_fresh(memo, mesh, "the start");
  for (const Case& c : cases) {
    c.change(mesh);
    memo.refresh(mesh);
    expect_fresh(memo, mesh, c.name);
  }
}

// A value on a point added after the refresh is not kept: the point may still
// move before the next refresh, which would take its new place as the old.
TEST(BadnessMemo, APointAddedInASweepVouchesForNoValue) {
  Mesh mesh = edge_shell(5, 1.0);
  BadnessMemo memo;
  memo.refresh(mesh);
  mesh.add_point({0.2, 0.1, 0.3});
  mesh.volume_element(0).corners[0] = static_cast<PointIndex>(mesh.points().size());
  expect_fresh(memo, mesh, "in the sweep");
  mesh.point(static_cast<PointIndex>(mesh.points().size())).position = {0.1, -0.2, -0.3};
  memo.refresh(mesh);
  expect_fresh(memo, mesh, "after the point moved");
}

// A split tried and not taken is kept for its edge, optimization and shell,
// and forgotten with the values once a point moves; a shell with a point
// added after the refresh is not kept at all.
TEST(BadnessMemo, TriedSplitsLastWhileNoPointMoves) {
  Mesh mesh = edge_shell(5, 1.0);
  BadnessMemo memo;
  memo.refresh(mesh);
  const BadnessMemo::SplitKey key{1, 2, 1, 1, 2, 3, 4, 1, 2, 4, 5};
  memo.note_tried_split(key, {{0.5, 0.25, 0.0}, 3.5});
  const BadnessMemo::TriedSplit* kept = memo.tried_split(key);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->value, 3.5);
  EXPECT_EQ(kept->point.y, 0.25);
  BadnessMemo::SplitKey not_optimized = key;
  not_optimized[2] = 0;
  EXPECT_EQ(memo.tried_split(not_optimized), nullptr);
  BadnessMemo::SplitKey other_shell = key;
  other_shell.back() = 6;
  EXPECT_EQ(memo.tried_split(other_shell), nullptr);

  memo.refresh(mesh);
  EXPECT_NE(memo.tried_split(key), nullptr) << "nothing moved";

  mesh.add_point({0.2, 0.1, 0.3});
  BadnessMemo::SplitKey on_added = key;
  on_added.back() = static_cast<PointIndex>(mesh.points().size());
  memo.note_tried_split(on_added, {{0.0, 0.0, 0.0}, 1.0});
  EXPECT_EQ(memo.tried_split(on_added), nullptr) << "a point added in the sweep";

  mesh.point(3).position.z += 0.125;
  memo.refresh(mesh);
  EXPECT_EQ(memo.tried_split(key), nullptr) << "a point moved";
}

// An edge swap refused is kept for its edge and shell, and forgotten with the
// values once a point moves; a shell with a point added after the refresh is
// not kept.
TEST(BadnessMemo, RefusedShellsLastWhileNoPointMoves) {
  Mesh mesh = edge_shell(5, 1.0);
  BadnessMemo memo;
  memo.refresh(mesh);
  const BadnessMemo::ShellKey key{1, 2, 1, 2, 3, 4, 1, 2, 4, 5, 1, 2, 5, 6};
  memo.note_refused_shell(key);
  EXPECT_TRUE(memo.refused_shell(key));
  BadnessMemo::ShellKey reordered = key;
  std::swap(reordered[2], reordered[3]);
  EXPECT_FALSE(memo.refused_shell(reordered)) << "the shell's corners in another order";

  memo.refresh(mesh);
  EXPECT_TRUE(memo.refused_shell(key)) << "nothing moved";

  mesh.add_point({0.2, 0.1, 0.3});
  BadnessMemo::ShellKey on_added = key;
  on_added.back() = static_cast<PointIndex>(mesh.points().size());
  memo.note_refused_shell(on_added);
  EXPECT_FALSE(memo.refused_shell(on_added)) << "a point added in the sweep";

  mesh.point(3).position.z += 0.125;
  memo.refresh(mesh);
  EXPECT_FALSE(memo.refused_shell(key)) << "a point moved";
}

}  // namespace
}  // namespace vossic::tools::tetrahedralize::improvement::badness_memo
