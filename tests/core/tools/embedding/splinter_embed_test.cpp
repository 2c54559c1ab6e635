/*
 * Feeds small two-box scenes to embed_surface and checks what a splinter cage changes in the
 * result. The first test looks at success: how many bricks come out, and which tetrahedron each
 * vertex gets as its cell. The second looks at failure: invalid inputs go in and the reported
 * error shows which check ran first. Both walk a table of cases whose options are given in the
 * order UV scale, cage, mode.
 */
#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <variant>

#include "core/tools/embedding/embed_surface.hpp"
#include "tests/core/tools/kernels/splinters/splinter_scene.hpp"

namespace vossic::tools::embedding {
namespace {

namespace splinter_scene = tools::splinters::scene;
using tools::PreparationError;

TEST(SplinterEmbedding, CageCutsOnlyWhenItHasPositionsAndTheModeCuts) {
  // Both boxes lose an outer side: no cell is closed.
  PolygonMesh open_box = splinter_scene::two_box_cage();
  // polygon_vertices is one flat list divided up by polygon_sizes, so a polygon must leave both
  // lists together. The last quad takes the last four vertices with it and the first quad the
  // first four. Dropping a size alone would shift the vertices of the polygons after it.
  open_box.polygon_sizes.pop_back();
  open_box.polygon_vertices.resize(open_box.polygon_vertices.size() - 4);
  open_box.polygon_sizes.erase(open_box.polygon_sizes.begin());
  open_box.polygon_vertices.erase(open_box.polygon_vertices.begin(), open_box.polygon_vertices.begin() + 4);
  struct Case {
    const char* name;
    std::optional<PolygonMesh> cage;
    ClipMode mode;
    std::size_t bricks;
  } cases[] = {
      {"two boxes, inner faces", splinter_scene::two_box_cage(), ClipMode::ClipWithInnerFaces, 2},
      {"two boxes, mesh boundary", splinter_scene::two_box_cage(), ClipMode::TetrahedralMeshBoundary, 2},
      {"two boxes, vertices assigned", splinter_scene::two_box_cage(), ClipMode::AssignVertices, 0},
      {"cage without positions", PolygonMesh{}, ClipMode::ClipWithInnerFaces, 0},
      {"cage without a closed cell", open_box, ClipMode::ClipWithInnerFaces, 0},
      {"no cage", std::nullopt, ClipMode::ClipWithInnerFaces, 0},
  };
  const TetrahedralMesh rest = splinter_scene::two_box_rest_mesh();
  for (const auto& c : cases) {
    const auto embedded = embed_surface(rest, splinter_scene::box_surface(0.2, 1.8), {1.0, c.cage, c.mode});
    ASSERT_TRUE(embedded.has_value()) << c.name;
    EXPECT_EQ(embedded->brick_tetrahedrons().size(), c.bricks) << c.name;
    EXPECT_EQ(embedded->splinter.has_value(), c.bricks > 0) << c.name;
    // Without splinters the optional holds nothing, so the case ends here. The checks below read
    // through embedded->splinter and need a value in it.
    if (c.bricks == 0) {
      EXPECT_TRUE(embedded->vertex_cell_tetrahedrons().empty()) << c.name;
      continue;
    }
    // Every vertex follows its own tetrahedron and knows its splinter's.
    const auto cells = embedded->vertex_cell_tetrahedrons();
    ASSERT_EQ(cells.size(), embedded->vertex_positions.size()) << c.name;
    // The cell of a vertex must be one of the tetrahedra listed as bricks, so these are gathered
    // into a set for lookup.
    std::set<std::uint32_t> bricks;
    for (const TetrahedronIndex brick : embedded->brick_tetrahedrons()) bricks.insert(brick.get());
    for (std::uint32_t cell : cells) EXPECT_EQ(bricks.count(cell), 1u) << c.name;
    for (std::size_t v = 0; v < cells.size(); ++v) {
      // The wall x = 1 parts the splinters: the left box holds tetrahedra 0-5.
      const double x = embedded->vertex_positions[v].x;
      // A vertex exactly on the wall may belong to either splinter, so it is not judged. Elsewhere
      // both sides of the comparison must agree: x = 0.2 needs a cell in 0-5, and x = 1.8 needs
      // one from 6 up.
      if (x != 1.0) {
        EXPECT_EQ(cells[v] < 6, x < 1.0) << c.name << " vertex " << v;
      }
      EXPECT_LT(embedded->vertex_tetrahedra[v], 12u) << c.name;
    }
    // Cell normal weights are stored per polygon corner, not per welded vertex.
    EXPECT_EQ(embedded->splinter->cell_normal_weights.size(), embedded->corner_vertices.size()) << c.name;
  }
}

// The first two cases hold two faults each, and the error returned tells which was found first.
// The third holds only the bad cage, to show that it is rejected even in the mode that does not
// cut with it.
TEST(SplinterEmbedding, CageIsCheckedAfterTheUvScaleAndBeforeTheFaces) {
  PolygonMesh two_vertex_polygon = splinter_scene::two_box_cage();
  two_vertex_polygon.polygon_sizes.push_back(2);
  // Size and vertices grow together, so the lists still match and the polygon's length of two is
  // what makes the cage invalid.
  two_vertex_polygon.polygon_vertices.insert(two_vertex_polygon.polygon_vertices.end(), {0, 1});
  TetrahedralMesh three_on_a_face = splinter_scene::two_box_rest_mesh();
  // Two more tetrahedra below the bottom face of tetrahedron 0.
  three_on_a_face.positions.push_back({0.7, 0.5, -1});
  three_on_a_face.positions.push_back({0.7, 0.5, -2});
  // This has to be a copy: the push_back calls below may reallocate the list and leave a reference
  // dangling.
  const auto shared = three_on_a_face.tetrahedrons[0];
  three_on_a_face.tetrahedrons.push_back({shared[0], shared[2], shared[1], 12});
  three_on_a_face.tetrahedrons.push_back({shared[0], shared[2], shared[1], 13});
  const double infinity = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    TetrahedralMesh rest;
    tools::SurfaceMesh surface;
    double uv_scale;
    PolygonMesh cage;
    ClipMode mode;
    PreparationError expected;
  } cases[] = {
      {"UV scale before the cage", splinter_scene::two_box_rest_mesh(), splinter_scene::box_surface(0.2, 1.8),
       infinity, two_vertex_polygon, ClipMode::ClipWithInnerFaces, PreparationError::NonFiniteValue},
      {"cage before a shared face", three_on_a_face, splinter_scene::box_surface(0.2, 1.8), 1.0, two_vertex_polygon,
       ClipMode::ClipWithInnerFaces, PreparationError::InvalidSplinterCage},
      {"cage checked with vertices assigned", splinter_scene::two_box_rest_mesh(),
       splinter_scene::box_surface(0.2, 1.8), 1.0, two_vertex_polygon, ClipMode::AssignVertices,
       PreparationError::InvalidSplinterCage},
  };
  for (const auto& c : cases) {
    const auto embedded = embed_surface(c.rest, c.surface, {c.uv_scale, c.cage, c.mode});
    ASSERT_FALSE(embedded.has_value()) << c.name;
    // The error is a variant, and std::get throws when another alternative is held, so the type is
    // asserted first.
    ASSERT_TRUE(std::holds_alternative<PreparationError>(embedded.error())) << c.name;
    EXPECT_EQ(std::get<PreparationError>(embedded.error()), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace vossic::tools::embedding
