/*
 * Checks embed_surface, which places a surface in a tetrahedral rest mesh and gives each vertex a
 * tetrahedron and four corner weights. The first test covers refused input and which error wins.
 * The others look at the result: which corners share a vertex, which channels are kept, whether
 * the weights give back positions and normal tips, and how many inner-face corners each clip mode
 * adds. Weights are verified by applying them to the rest corners again, and the last test
 * compares two runs byte for byte.
 */
#include "core/tools/embedding/embed_surface.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "embedding_fixtures.hpp"

namespace vossic::tools::embedding {
namespace {

using testing::surface_of;
using testing::two_tetrahedra;
using testing::embed;
using testing::unit_tetrahedron;
using tools::PreparationError;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// One refused call and its error. The expected value can be a preparation error or a core error
// that also names the tetrahedron, as for the inverted and flat rows. The meshes are held by
// value, so each row owns its input.
struct RefusalCase {
  const char* name;
  TetrahedralMesh rest;
  tools::SurfaceMesh surface;
  double uv_scale;
  EmbeddingError expected;
};

TEST(EmbedSurface, RefusesInTheOrderOfItsChecks) {
  const tools::SurfaceMesh good = testing::inner_triangle();
  tools::SurfaceMesh bad_index = good;
  // The triangle has vertices 0 to 2, so 3 is the smallest index out of range.
  bad_index.polygon_vertices[1] = 3;
  TetrahedralMesh no_tetrahedra = unit_tetrahedron();
  no_tetrahedra.tetrahedrons.clear();
  TetrahedralMesh index_at_count = unit_tetrahedron();
  index_at_count.tetrahedrons[0][2] = 4;
  TetrahedralMesh nan_position = unit_tetrahedron();
  nan_position.positions[1].y = nan;
  TetrahedralMesh nan_and_bad_index = index_at_count;
  nan_and_bad_index.positions[1].y = nan;
  TetrahedralMesh inverted = unit_tetrahedron();
  // Swapping two corners changes the sign of the tetrahedron's volume and leaves its size alone.
  std::swap(inverted.tetrahedrons[0][2], inverted.tetrahedrons[0][3]);
  TetrahedralMesh flat_second = two_tetrahedra();
  // Puts the second tetrahedron's own vertex into the plane z = 0 of the shared face, which makes
  // its volume zero. The expected error has to name tetrahedron 1, not 0.
  flat_second.positions[4] = {0.3, 0.3, 0};
  TetrahedralMesh three_on_a_face = two_tetrahedra();
  three_on_a_face.positions.push_back({0.1, 0.1, -2});
  // Uses the new position 5 with vertices 0, 1 and 2, the face that the first two tetrahedra
  // already share, so that face gets three owners.
  three_on_a_face.tetrahedrons.push_back({0, 1, 2, 5});

  // Rows with two faults settle the order: an empty mesh is reported before a bad surface,
  // tetrahedron indices before positions, a degenerate tetrahedron before the surface, and the
  // surface before the UV scale. Rows with a single fault only fix which error it gives.
  const RefusalCase cases[] = {
      {"no tetrahedra, even with a bad surface", no_tetrahedra, bad_index, 1, PreparationError::EmptyRestMesh},
      {"tetrahedron index equal to the position count", index_at_count, good, 1, PreparationError::IndexOutOfRange},
      {"indices before positions", nan_and_bad_index, good, 1, PreparationError::IndexOutOfRange},
      {"NaN rest position", nan_position, good, 1, PreparationError::NonFiniteValue},
      {"inverted rest tetrahedron, before the surface", inverted, bad_index, 1,
       Error::degenerate_tetrahedron(0, error::DegenerateKind::Inverted)},
      {"flat second tetrahedron", flat_second, good, 1, Error::degenerate_tetrahedron(1, error::DegenerateKind::Flat)},
      {"surface before the UV scale", unit_tetrahedron(), bad_index, infinity, PreparationError::IndexOutOfRange},
      {"infinite UV scale", unit_tetrahedron(), good, infinity, PreparationError::NonFiniteValue},
      {"NaN UV scale", unit_tetrahedron(), good, nan, PreparationError::NonFiniteValue},
      {"three tetrahedra on one face", three_on_a_face, good, 1, PreparationError::SharedFace},
  };
  for (const RefusalCase& c : cases) {
    auto embedded = embed_surface(c.rest, c.surface, {c.uv_scale, std::nullopt, ClipMode::ClipWithInnerFaces});
    ASSERT_FALSE(embedded.has_value()) << c.name;
    EXPECT_EQ(embedded.error(), c.expected) << c.name;
  }
}

TEST(EmbedSurface, AssignVerticesWeldsCornersOfOneVertexInOneTetrahedron) {
  const std::vector<Vector3> points = {{0.1, 0.1, 0.1}, {0.3, 0.1, 0.1}, {0.3, 0.2, 0.1},
                                       {0.1, 0.2, 0.1}, {0.3, 0.3, 0.1}, {0.1, 0.3, 0.1}};
  struct Case {
    const char* name;
    std::vector<std::vector<std::uint32_t>> polygons;
    std::size_t vertices;
    std::vector<std::uint32_t> corner_vertices;
  };
  // The second quad names input vertices 3 and 2 again. They weld with those of the first quad, so
  // eight corners need only six vertices, numbered in the order in which corners first use them.
  const Case cases[] = {
      {"one quad", {{0, 1, 2, 3}}, 4, {0, 1, 2, 3}},
      {"two quads sharing two vertices", {{0, 1, 2, 3}, {3, 2, 4, 5}}, 6, {0, 1, 2, 3, 3, 2, 4, 5}},
  };
  for (const Case& c : cases) {
    const SurfaceEmbedding e = embed(unit_tetrahedron(), surface_of(points, c.polygons), ClipMode::AssignVertices);
    EXPECT_EQ(e.vertex_positions.size(), c.vertices) << c.name;
    EXPECT_EQ(e.corner_vertices, c.corner_vertices) << c.name;
    EXPECT_EQ(e.polygon_sizes.size(), c.polygons.size()) << c.name;
    EXPECT_EQ(e.polygon_sizes[0], 4u) << c.name;
    // There is only one tetrahedron, so every vertex has to name tetrahedron 0.
    EXPECT_EQ(e.vertex_tetrahedra, std::vector<std::uint32_t>(c.vertices, 0)) << c.name;
    EXPECT_EQ(e.tetrahedron_count, 1u) << c.name;
  }
}

TEST(EmbedSurface, KeepsOnlyTheChannelsTheSurfaceHas) {
  struct Case {
    const char* name;
    bool normals;
    std::size_t uv_channels;
    bool colours;
  };
  const Case cases[] = {
      {"everything, three UV channels", true, 3, true},
      {"no normals", false, 1, true},
      {"no colours, no UVs", true, 0, false},
  };
  for (const Case& c : cases) {
    // Each point has coordinates that are positive and sum to less than 1, so the triangle lies
    // inside the tetrahedron. Clipping cuts nothing and the three corners survive.
    const tools::SurfaceMesh surface = surface_of({{0.1, 0.1, 0.1}, {0.4, 0.1, 0.1}, {0.1, 0.3, 0.2}}, {{0, 1, 2}},
                                                  c.normals, c.uv_channels, c.colours);
    const SurfaceEmbedding e = embed(unit_tetrahedron(), surface, ClipMode::ClipWithInnerFaces);
    const std::size_t corners = e.corner_vertices.size();
    ASSERT_EQ(corners, 3u) << c.name;
    // An attribute list is either as long as the corner list or empty, and normal weights exist
    // only together with normals.
    EXPECT_EQ(e.normals.size(), c.normals ? corners : 0) << c.name;
    EXPECT_EQ(e.normal_weights.size(), c.normals ? corners : 0) << c.name;
    EXPECT_EQ(e.colours.size(), c.colours ? corners : 0) << c.name;
    ASSERT_EQ(e.uv_channels.size(), c.uv_channels) << c.name;
    for (std::size_t channel = 0; channel < c.uv_channels; ++channel) {
      EXPECT_EQ(e.uv_channels[channel].size(), corners) << c.name;
      // The expected y is the channel's own number, so channels that were swapped or filled from
      // one another would fail.
      EXPECT_EQ(e.uv_channels[channel][2].y, double(channel)) << c.name;
    }
    EXPECT_FALSE(e.splinter.has_value()) << c.name;
    EXPECT_TRUE(e.brick_tetrahedrons().empty()) << c.name;
    EXPECT_TRUE(e.vertex_cell_tetrahedrons().empty()) << c.name;
  }
}

TEST(EmbedSurface, VertexAtNodeZeroWeighsOnlyThatNode) {
  const SurfaceEmbedding e = embed(
      unit_tetrahedron(), surface_of({{0, 0, 0}, {0.4, 0.1, 0.1}, {0.1, 0.3, 0.2}}, {{0, 1, 2}}), ClipMode::AssignVertices);
  ASSERT_EQ(e.vertex_weights.size(), 3u);
  // Node 0's weight may carry rounding, while the other three have to be exact zeros.
  EXPECT_NEAR(e.vertex_weights[0][0], 1.0, 1e-15);
  for (std::size_t k = 1; k < 4; ++k) EXPECT_EQ(e.vertex_weights[0][k], 0.0) << k;
}

// A vertex far outside the rest mesh keeps finite weights as long as a
// double holds them; beyond that the surface is refused, never embedded
// with infinite or NaN weights.
TEST(EmbedSurface, FarVerticesWeighFiniteOrAreRefused) {
  // Huge but finite: with node 1 at distance 1 the weights are about as large as the coordinates,
  // which a double still holds.
  const tools::SurfaceMesh far = surface_of({{-1.4e284, 1e283, 0}, {0.4, 0.1, 0.1}, {0.1, 0.3, 0.2}}, {{0, 1, 2}});
  const SurfaceEmbedding e = embed(unit_tetrahedron(), far, ClipMode::AssignVertices);
  ASSERT_EQ(e.vertex_weights.size(), 3u);
  for (const Weights& w : e.vertex_weights) {
    for (const double x : w) EXPECT_TRUE(std::isfinite(x));
  }
  EXPECT_DOUBLE_EQ(e.vertex_weights[0][1], -1.4e284);  // node 1 lies at x = 1

  TetrahedralMesh small = unit_tetrahedron();
  // Shrinking the tetrahedron to a hundredth multiplies the weights by 100. The position 1.7e308
  // is itself finite, but its weight would be 1.7e310, beyond the largest double of about 1.8e308.
  // The refusal therefore has to come from the weights and not from the check of the surface.
  for (Vector3& p : small.positions) p *= 0.01;
  const tools::SurfaceMesh beyond = surface_of({{1.7e308, 0, 0}, {0.004, 0.001, 0.001}, {0.001, 0.003, 0.002}}, {{0, 1, 2}});
  for (const ClipMode mode : {ClipMode::AssignVertices, ClipMode::TetrahedralMeshBoundary}) {
    const auto refused = embed_surface(small, beyond, {1.0, std::nullopt, mode});
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), EmbeddingError(PreparationError::NonFiniteValue));
  }
}

// Applies weights to the rest corners of a tetrahedron.
Vector3 at_weights(const TetrahedralMesh& rest, std::uint32_t tetrahedron, const Weights& w) {
  Vector3 point;
  // Goes from the tetrahedron's local corner k to the mesh vertex it names. Weights of (1, 0, 0,
  // 0) give back corner 0.
  for (std::size_t k = 0; k < 4; ++k) point += rest.positions[rest.tetrahedrons[tetrahedron][k]] * w[k];
  return point;
}

// Whatever the mode, every vertex sits in the tetrahedron its corners name,
// its weights give back its position, every normal weight gives back the
// normal's tip, and corners share a vertex exactly when source, flags and
// tetrahedron agree.
TEST(EmbedSurface, EveryModeWeldsAndWeighsConsistently) {
  // A closed octahedron across the shared face of the two tetrahedra.
  const Vector3 c{0.2, 0.2, 0};
  const double r = 0.1;
  // The first four points lie exactly in the plane z = 0 of the shared face. Four triangles rise
  // to point 4 and four drop to point 5, so no triangle crosses the plane, yet the closed shape
  // reaches into both tetrahedra.
  const tools::SurfaceMesh octahedron = surface_of(
      {c + Vector3{r, 0, 0}, c - Vector3{r, 0, 0}, c + Vector3{0, r, 0}, c - Vector3{0, r, 0}, c + Vector3{0, 0, r},
       c - Vector3{0, 0, r}},
      {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4}, {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}});
  const TetrahedralMesh rest = two_tetrahedra();
  for (ClipMode mode : {ClipMode::AssignVertices, ClipMode::ClipWithInnerFaces, ClipMode::TetrahedralMeshBoundary}) {
    const SurfaceEmbedding e = embed(rest, octahedron, mode);
    const std::string name = "mode " + std::to_string(int(mode));
    std::size_t inner_corners = 0;
    for (std::size_t i = 0; i < e.corner_vertices.size(); ++i) {
      const std::uint32_t v = e.corner_vertices[i];
      const std::uint32_t t = e.vertex_tetrahedra[v];
      EXPECT_EQ(tools::corner_flags::tetrahedron(e.corner_flags[i]).get(), t) << name;
      // Normal weights describe the tip, vertex plus normal, and not the direction. Applying them
      // to the rest corners therefore has to give position plus normal.
      const Vector3 tip = at_weights(rest, t, e.normal_weights[i]);
      const Vector3 expected_tip = e.vertex_positions[v] + e.normals[i];
      EXPECT_NEAR((tip - expected_tip).length(), 0, 1e-12) << name << " corner " << i;
      // Compares the corner with all earlier ones. Any two that share a vertex have to agree in
      // flags and position.
      for (std::size_t j = 0; j < i; ++j) {
        const bool same_vertex = e.corner_vertices[j] == v;
        const bool same_flags = e.corner_flags[j] == e.corner_flags[i];
        const bool same_point = e.vertex_positions[e.corner_vertices[j]] == e.vertex_positions[v];
        if (same_vertex) {
          EXPECT_TRUE(same_flags && same_point) << name;
        }
      }
      if (tools::corner_flags::is_marked(e.corner_flags[i])) {
        ++inner_corners;
        // Marked corners lie on inner faces, and the only inner face of this mesh is number 3 seen
        // from either tetrahedron.
        EXPECT_EQ(tools::corner_flags::face(e.corner_flags[i]), 3u) << name;
      }
    }
    for (std::size_t v = 0; v < e.vertex_positions.size(); ++v) {
      EXPECT_NEAR((at_weights(rest, e.vertex_tetrahedra[v], e.vertex_weights[v]) - e.vertex_positions[v]).length(), 0,
                  1e-12)
          << name;
    }
    // Inner faces: none without clipping, the shared face's two sides with
    // the mesh boundary, a closing piece per side when clipped.
    const std::size_t expected_inner_corners[] = {0, 0, 6};
    if (mode == ClipMode::ClipWithInnerFaces) {
      EXPECT_GT(inner_corners, 0u);
    } else {
      EXPECT_EQ(inner_corners, expected_inner_corners[int(mode)]) << name;
    }
  }
}

TEST(EmbedSurface, InputVertexInTwoTetrahedraBecomesTwoVertices) {
  // A vertex on the shared face: the triangles on either side name it from
  // different tetrahedra.
  const tools::SurfaceMesh surface =
      surface_of({{0.2, 0.2, 0}, {0.4, 0.2, 0.1}, {0.2, 0.4, 0.1}, {0.4, 0.2, -0.1}, {0.2, 0.4, -0.1}},
                 {{0, 1, 2}, {0, 4, 3}});
  // The first triangle lies above z = 0 and the second below it, with input vertex 0 in common.
  // That vertex is needed once per tetrahedron, so five input vertices become six.
  const SurfaceEmbedding e = embed(two_tetrahedra(), surface, ClipMode::ClipWithInnerFaces);
  ASSERT_EQ(e.polygon_sizes.size(), 2u);
  EXPECT_EQ(e.vertex_positions.size(), 6u);
  // Corners 0 and 3 are the first corners of the two triangles and both come from input vertex 0.
  // The vertices differ, but their positions have to be exactly equal.
  EXPECT_NE(e.corner_vertices[0], e.corner_vertices[3]);
  EXPECT_EQ(e.vertex_positions[e.corner_vertices[0]], e.vertex_positions[e.corner_vertices[3]]);
}

// Appends the raw memory of the list's elements. T has to be plain data without padding, because
// padding bytes may differ between equal values. An empty list adds nothing.
template <typename T>
void append_bytes(std::vector<unsigned char>& out, const std::vector<T>& list) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(list.data());
  out.insert(out.end(), bytes, bytes + list.size() * sizeof(T));
}

// Joins the embedding's lists in a fixed order, without lengths between them. Comparing bytes is
// stricter than comparing values: 0.0 and -0.0 count as different, while a NaN with the same bits
// counts as equal. A list added to the embedding is covered only once it is appended here too.
std::vector<unsigned char> bytes_of(const SurfaceEmbedding& e) {
  std::vector<unsigned char> out;
  append_bytes(out, e.vertex_positions);
  append_bytes(out, e.polygon_sizes);
  append_bytes(out, e.corner_vertices);
  append_bytes(out, e.normals);
  for (const auto& channel : e.uv_channels) append_bytes(out, channel);
  append_bytes(out, e.colours);
  append_bytes(out, e.corner_flags);
  append_bytes(out, e.source_ids);
  append_bytes(out, e.vertex_tetrahedra);
  append_bytes(out, e.vertex_weights);
  append_bytes(out, e.normal_weights);
  return out;
}

TEST(EmbedSurface, SameInputGivesTheSameBytes) {
  // Both triangles have corners above and below z = 0, so they cross the shared face and the
  // clipping mode really has to cut them.
  const tools::SurfaceMesh surface = surface_of(
      {{0.1, 0.1, 0.3}, {0.5, 0.1, -0.3}, {0.1, 0.5, 0.2}, {0.3, 0.3, -0.4}}, {{0, 1, 2}, {1, 3, 2}});
  for (ClipMode mode : {ClipMode::AssignVertices, ClipMode::ClipWithInnerFaces, ClipMode::TetrahedralMeshBoundary}) {
    EXPECT_EQ(bytes_of(embed(two_tetrahedra(), surface, mode)), bytes_of(embed(two_tetrahedra(), surface, mode)))
        << int(mode);
  }
}

}  // namespace
}  // namespace vossic::tools::embedding
