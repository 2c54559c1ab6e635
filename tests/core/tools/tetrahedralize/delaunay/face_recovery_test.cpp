#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <utility>
#include <vector>

#include "core/geometry/exact_orientation.hpp"
#include "core/tools/tetrahedralize/delaunay/cleanup/cleanup.hpp"
#include "core/tools/tetrahedralize/delaunay/face_recovery.hpp"
#include "core/tools/tetrahedralize/delaunay/insertion.hpp"
#include "core/tools/tetrahedralize/kernel/geometry/shapes.hpp"
#include "tests/core/tools/tetrahedralize/delaunay/delaunay_fixtures.hpp"

namespace vossic::tools::tetrahedralize::delaunay {
namespace {
namespace face_recovery_test {

using delaunay_fixtures::front_of;

const CancelFlag kClear{0};

// A strip `thickness` thick and 1 long, cut into `cells` squares across its
// width of 0.2, bent about a circle of radius 1 and twisted by 1.5 radians
// along its length: its wall triangles are 50 times longer than the strip is
// thick, as on a turbine's blades. Every point lies on the surface.
Mesh thin_twisted_strip(int cells, double thickness, const Vector3& shift) {
  const std::array<int, 3> steps{1, cells, 1};
  const std::array<double, 3> lower{0, -0.1, -thickness / 2};
  const std::array<double, 3> upper{1, 0.1, thickness / 2};
  Mesh mesh;
  mesh.add_face_descriptor({1, 0});
  std::map<std::array<int, 3>, PointIndex> numbers;
  const auto point = [&](const std::array<int, 3>& g) {
    const auto [it, fresh] = numbers.try_emplace(g, 0);
    if (fresh) {
      std::array<double, 3> p{};
      for (int axis = 0; axis < 3; ++axis) p[axis] = lower[axis] + (upper[axis] - lower[axis]) * g[axis] / steps[axis];
      const double y = p[1] * std::cos(1.5 * p[0]) - p[2] * std::sin(1.5 * p[0]);
      const double z = p[1] * std::sin(1.5 * p[0]) + p[2] * std::cos(1.5 * p[0]);
      it->second = mesh.add_point(shift + Vector3{(1 + z) * std::sin(p[0]), y, (1 + z) * std::cos(p[0])});
    }
    return it->second;
  };
  for (int axis = 0; axis < 3; ++axis) {
    const int a = axis == 0 ? 1 : 0;
    const int b = axis == 2 ? 1 : 2;
    // (a, b, axis) cyclic: the square's corner order turns about +axis.
    const bool cyclic = (a == 1 && b == 2) || (a == 2 && b == 0) || (a == 0 && b == 1);
    for (const int side : {0, 1}) {
      const bool outward = cyclic == (side == 1);
      for (int u = 0; u < steps[a]; ++u) {
        for (int v = 0; v < steps[b]; ++v) {
          std::array<PointIndex, 4> q{};
          const int du[4] = {0, 1, 1, 0};
          const int dv[4] = {0, 0, 1, 1};
          for (int c = 0; c < 4; ++c) {
            std::array<int, 3> g{};
            g[axis] = side * steps[axis];
            g[a] = u + du[c];
            g[b] = v + dv[c];
            q[c] = point(g);
          }
          for (const auto& t : {std::array<int, 3>{0, 1, 2}, std::array<int, 3>{0, 2, 3}}) {
            const std::array<PointIndex, 3> face =
                outward ? std::array<PointIndex, 3>{q[t[0]], q[t[1]], q[t[2]]} : std::array<PointIndex, 3>{q[t[0]], q[t[2]], q[t[1]]};
            mesh.add_surface_element({face, 1});
          }
        }
      }
    }
  }
  mesh.find_open_elements(1);
  return mesh;
}

struct Filled {
  std::vector<Tetrahedron> before;
  std::vector<Tetrahedron> after;
  std::size_t recovered = 0;
};

Filled fill(Mesh& mesh) {
  const AdvancingFront front = front_of(mesh);
  const auto n = static_cast<std::uint32_t>(mesh.points().size());
  const auto insertion = insert_points(mesh, front, n, kClear);
  EXPECT_TRUE(insertion.has_value());
  const auto swapped = swap_to_conform(mesh, insertion->tetrahedra, insertion->start_corners, kClear);
  EXPECT_TRUE(swapped.has_value());
  Filled filled{*swapped, *swapped, 0};
  filled.recovered = face_recovery::recover_open_elements(mesh, filled.after);
  return filled;
}

// Every face lies on one or two tetrahedra, the open elements covered before
// still are, every tetrahedron is validly oriented by the exact sign, and
// they fill the same volume unless a side outside the strip was left empty.
void expect_sound(const Mesh& mesh, const Filled& filled) {
  std::map<std::array<PointIndex, 3>, int> uses;
  for (const Tetrahedron& t : filled.after) {
    EXPECT_EQ(geometry::exact_orientation::orientation_sign(mesh.position(t[0]), mesh.position(t[1]),
                                                            mesh.position(t[2]), mesh.position(t[3])),
              -1);
    for (auto face : cleanup::faces(t)) {
      std::sort(face.begin(), face.end());
      ++uses[face];
    }
  }
  std::size_t once = 0;
  for (const auto& [face, count] : uses) {
    EXPECT_LE(count, 2);
    if (count == 1) ++once;
  }
  const std::vector<std::uint32_t> missed_before = cleanup::uncovered_open_elements(mesh, filled.before);
  for (const std::uint32_t open : cleanup::uncovered_open_elements(mesh, filled.after)) {
    EXPECT_TRUE(std::ranges::binary_search(missed_before, open)) << "open element " << open << " lost";
  }
  const double volume = delaunay_fixtures::total_absolute_volume(mesh, filled.before);
  const double after = delaunay_fixtures::total_absolute_volume(mesh, filled.after);
  if (once == 4) {
    EXPECT_NEAR(after, volume, 1e-12 * volume);  // only the start tetrahedron's faces are met once
  } else {
    EXPECT_LT(after, volume);
  }
}

// The strip's walls are not Delaunay faces: the far wall lies inside their
// spheres. The recovery brings most of them in as the strip is shifted by
// amounts that change the last bits of its coordinates.
TEST(FaceRecovery, BringsAThinStripsWallsIntoTheTetrahedra) {
  for (const double shift : {0.0, 1e-9, 1e-3, 0.5}) {
    SCOPED_TRACE(shift);
    Mesh mesh = thin_twisted_strip(14, 0.02, {shift, 0, 0});
    const std::size_t points = mesh.points().size();
    const Filled filled = fill(mesh);
    const std::size_t missed = cleanup::uncovered_open_elements(mesh, filled.before).size();
    const std::size_t left = cleanup::uncovered_open_elements(mesh, filled.after).size();
    ASSERT_GT(missed, 0u);
    EXPECT_GT(filled.recovered, 0u);
    EXPECT_LT(2 * left, missed);
    // Past the start corners, only inner points that some tetrahedron uses.
    for (PointIndex p = static_cast<PointIndex>(points + 5); p <= mesh.points().size(); ++p) {
      EXPECT_TRUE(std::ranges::any_of(filled.after, [&](const Tetrahedron& t) { return std::ranges::find(t, p) != t.end(); }));
    }
    expect_sound(mesh, filled);
  }
}

// The smallest dihedral angle of the tetrahedra the recovery made, and of
// all the tetrahedra before it, in degrees.
std::pair<double, double> smallest_angles(const Mesh& mesh, const Filled& filled) {
  const auto angle = [&](const Tetrahedron& t) {
    return flat_tetrahedra::smallest_dihedral(
               {mesh.position(t[0]), mesh.position(t[1]), mesh.position(t[2]), mesh.position(t[3])}) *
           180.0 / std::numbers::pi;
  };
  std::set<std::array<PointIndex, 4>> before;
  double least_before = 180.0;
  for (Tetrahedron t : filled.before) {
    least_before = std::min(least_before, angle(t));
    std::ranges::sort(t);
    before.insert(t);
  }
  double least_made = 180.0;
  for (const Tetrahedron& t : filled.after) {
    Tetrahedron key = t;
    std::ranges::sort(key);
    if (!before.contains(key)) least_made = std::min(least_made, angle(t));
  }
  return {least_made, least_before};
}

// Between nearly coplanar points of a thin wall a cone from a corner can be
// far flatter than the tetrahedra it replaces (on these strips down to 1e-4
// degrees against 0.006 before); the recovery makes none below 0.05 degrees
// that is flatter than every tetrahedron before it.
TEST(FaceRecovery, MakesNoTetrahedronFlatterThanTheFillItReplaces) {
  for (const int cells : {6, 14, 30}) {
    for (const double thickness : {0.02, 0.004}) {
      for (const double shift : {0.0, 1e-9, 1e-3, 0.5}) {
        SCOPED_TRACE(testing::Message() << cells << " cells, " << thickness << " thick, shifted by " << shift);
        Mesh mesh = thin_twisted_strip(cells, thickness, {shift, 0, 0});
        const Filled filled = fill(mesh);
        const auto [made, before] = smallest_angles(mesh, filled);
        EXPECT_GE(made, std::min(0.05, before));
      }
    }
  }
}

// Where the tetrahedra already have every open element nothing changes.
TEST(FaceRecovery, LeavesAConformingFillAlone) {
  Mesh mesh = test_fixtures::cube_surface();
  mesh.find_open_elements(1);
  const Filled filled = fill(mesh);
  ASSERT_TRUE(cleanup::uncovered_open_elements(mesh, filled.before).empty());
  EXPECT_EQ(filled.recovered, 0u);
  EXPECT_EQ(filled.after, filled.before);
}

// Tetrahedra holding a face three times are no mesh to repair: nothing is
// recovered and they stay as given, wherever the third holder comes.
TEST(FaceRecovery, LeavesTetrahedraHoldingAFaceThreeTimesAlone) {
  Mesh mesh = thin_twisted_strip(14, 0.02, {0, 0, 0});
  const Filled filled = fill(mesh);
  ASSERT_GT(filled.recovered, 0u);
  for (const std::size_t copied : {std::size_t{0}, filled.before.size() / 2, filled.before.size() - 1}) {
    for (const bool first : {true, false}) {
      SCOPED_TRACE(testing::Message() << "tetrahedron " << copied << (first ? " copied first" : " copied last"));
      // A copy turned the other way: each face it shares with a neighbour
      // has three holders.
      const Tetrahedron& t = filled.before[copied];
      std::vector<Tetrahedron> tetrahedra = filled.before;
      tetrahedra.insert(first ? tetrahedra.begin() : tetrahedra.end(), Tetrahedron{t[1], t[0], t[2], t[3]});
      const std::vector<Tetrahedron> given = tetrahedra;
      EXPECT_EQ(face_recovery::recover_open_elements(mesh, tetrahedra), 0u);
      EXPECT_EQ(tetrahedra, given);
    }
  }
}

}  // namespace face_recovery_test
}  // namespace
}  // namespace vossic::tools::tetrahedralize::delaunay
