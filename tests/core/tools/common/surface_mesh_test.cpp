/*
 * Exercises SurfaceMesh::validate on surfaces that have to pass and on copies of a valid one with
 * a single list spoiled, or two. Corner data lies in flat lists: the polygon sizes cut
 * polygon_vertices into runs, and normals, UVs and colours run parallel to it. Rows with two
 * faults fix the order in which the checks report.
 */
#include "core/tools/common/surface_mesh.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace vossic::tools::surface_mesh {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// A valid quad and triangle over five vertices, with normals, two UV channels
// and colours on all seven corners.
SurfaceMesh full_surface() {
  SurfaceMesh s;
  s.positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}};
  // The sizes sum to 7, the number of corners: the first four entries of polygon_vertices form the
  // quad, the last three the triangle.
  s.polygon_sizes = {4, 3};
  s.polygon_vertices = {0, 1, 2, 3, 1, 4, 2};
  s.normals.assign(7, Vector3{0, 0, 1});
  s.uv_channels.assign(2, std::vector<Vector2>(7, Vector2{0.5, 0.5}));
  s.colours.assign(7, {1, 1, 1, 1});
  return s;
}

TEST(SurfaceMesh, ValidSurfacesPass) {
  EXPECT_TRUE(full_surface().validate().has_value());
  EXPECT_TRUE(SurfaceMesh{}.validate().has_value());

  // With no corners, a channel of length 0 has the right length. The same empty channel is refused
  // below once the surface has corners.
  SurfaceMesh one_empty_channel;
  one_empty_channel.uv_channels.emplace_back();
  EXPECT_TRUE(one_empty_channel.validate().has_value());

  SurfaceMesh small_polygons;  // sizes 0, 1 and 2 are not refused
  small_polygons.positions = {{0, 0, 0}, {1, 0, 0}};
  small_polygons.polygon_sizes = {0, 1, 2};
  // Three corners for sizes 0 + 1 + 2: the first polygon takes none, the second takes entry 0, the
  // third entries 1 and 2.
  small_polygons.polygon_vertices = {0, 0, 1};
  EXPECT_TRUE(small_polygons.validate().has_value());
}

TEST(SurfaceMesh, EachBrokenRuleHasItsError) {
  struct Case {
    const char* name;
    std::function<void(SurfaceMesh&)> damage;
    PreparationError expected;
  };
  // In the wrapping row, 4 + 3 + 0xFFFFFFFF + 1 is 2^32 + 7, which 32 bits would cut to 7, the
  // true corner count. The sum therefore has to be formed in a wider type. Corner index 5 is the
  // smallest bad one, as there are five positions.
  const Case cases[] = {
      {"sizes sum above corners", [](SurfaceMesh& s) { s.polygon_sizes[1] = 4; },
       PreparationError::ListLengthMismatch},
      {"sizes sum below corners", [](SurfaceMesh& s) { s.polygon_sizes.pop_back(); },
       PreparationError::ListLengthMismatch},
      {"sizes sum wraps in 32 bits", [](SurfaceMesh& s) { s.polygon_sizes = {4, 3, 0xFFFF'FFFFu, 1}; },
       PreparationError::ListLengthMismatch},
      {"one normal short", [](SurfaceMesh& s) { s.normals.pop_back(); },
       PreparationError::ListLengthMismatch},
      {"one colour too many", [](SurfaceMesh& s) { s.colours.push_back({}); },
       PreparationError::ListLengthMismatch},
      {"second channel short", [](SurfaceMesh& s) { s.uv_channels[1].pop_back(); },
       PreparationError::ListLengthMismatch},
      {"an empty channel on a surface with corners", [](SurfaceMesh& s) { s.uv_channels.emplace_back(); },
       PreparationError::ListLengthMismatch},
      {"corner past the positions", [](SurfaceMesh& s) { s.polygon_vertices[6] = 5; },
       PreparationError::IndexOutOfRange},
      {"infinite position", [](SurfaceMesh& s) { s.positions[4].z = inf; },
       PreparationError::NonFiniteValue},
      {"NaN normal", [](SurfaceMesh& s) { s.normals[3].y = nan; }, PreparationError::NonFiniteValue},
      {"NaN UV", [](SurfaceMesh& s) { s.uv_channels[1][6].x = nan; },
       PreparationError::NonFiniteValue},
      {"infinite colour alpha", [](SurfaceMesh& s) { s.colours[0][3] = -inf; },
       PreparationError::NonFiniteValue},
      // First failure wins: lengths before indices before values.
      {"index error and NaN", [](SurfaceMesh& s) { s.polygon_vertices[0] = 99; s.normals[0].x = nan; },
       PreparationError::IndexOutOfRange},
      {"length error and bad index", [](SurfaceMesh& s) { s.colours.pop_back(); s.polygon_vertices[0] = 99; },
       PreparationError::ListLengthMismatch},
  };
  for (const Case& c : cases) {
    // Each row damages a fresh copy, so faults do not add up from row to row.
    SurfaceMesh surface = full_surface();
    c.damage(surface);
    auto result = surface.validate();
    // ASSERT, because reading error() from a result that holds a value is undefined.
    ASSERT_FALSE(result.has_value()) << c.name;
    EXPECT_EQ(result.error(), c.expected) << c.name;
  }
}

TEST(SurfaceMesh, AbsentNormalsAndColoursAreAllowed) {
  SurfaceMesh surface = full_surface();
  // An empty list means the attribute is absent, which passes; a list that is merely one entry
  // short is refused above.
  surface.normals.clear();
  surface.colours.clear();
  surface.uv_channels.clear();
  EXPECT_TRUE(surface.validate().has_value());
}

}  // namespace
}  // namespace vossic::tools::surface_mesh
