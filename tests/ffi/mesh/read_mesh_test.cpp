/*
 * Feeds C views to the readers that copy them into core meshes, and checks both the copies and the
 * refusals. Counts and pointers are judged before any element is read, and the first bad array in
 * the reader's order decides the status and message. The surface reader additionally cuts one flat
 * UV array into channels of one entry per corner, so it must settle the product of the two counts
 * before it looks at the arrays.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ffi/boundary/frame.hpp"
#include "ffi/mesh/face_holes.hpp"
#include "ffi/mesh/polygon_mesh.hpp"
#include "ffi/mesh/surface_mesh.hpp"
#include "ffi/mesh/tetrahedral_mesh.hpp"
#include "ffi/mesh/triangle_mesh.hpp"

namespace vossic::ffi::mesh {
namespace {

// The result points at no object and must never be dereferenced. It only suits cases the reader
// has to refuse on alignment or count alone; a reader that touched the data first would probably
// crash.
template <typename T>
const T* fake_address(std::uintptr_t address) {
  return reinterpret_cast<const T*>(address);
}

const VossicVector3 square[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

// Null pointers are acceptable when their counts are zero.
TEST(ReadMesh, EmptyPolygonViewReadsAsEmptyMesh) {
  auto mesh = read_polygon_mesh(VossicPolygonMeshView{});
  ASSERT_TRUE(mesh.has_value());
  EXPECT_TRUE(mesh->positions.empty());
  EXPECT_TRUE(mesh->polygon_sizes.empty());
  EXPECT_TRUE(mesh->polygon_vertices.empty());
}

TEST(ReadMesh, PolygonMeshIsCopied) {
  const std::uint32_t sizes[] = {4};
  const std::uint32_t vertices[] = {0, 1, 2, 3};
  auto mesh = read_polygon_mesh({square, 4, sizes, 1, vertices, 4});
  ASSERT_TRUE(mesh.has_value());
  EXPECT_EQ(mesh->positions[2], (Vector3{1, 1, 0}));
  EXPECT_EQ(mesh->polygon_sizes, (std::vector<std::uint32_t>{4}));
  EXPECT_EQ(mesh->polygon_vertices, (std::vector<std::uint32_t>{0, 1, 2, 3}));
}

// Several rows hold more than one bad array, so they pin the order of the checks as well as the
// messages. With polygon_sizes and polygon_vertices both null, for instance, polygon_sizes must be
// named.
TEST(ReadMesh, FirstBadArrayIsReported) {
  struct Case {
    const char* name;
    // A plain function pointer, which the rows can fill only with lambdas that capture nothing.
    failure::Checked<bool> (*read)();
    VossicStatus status;
    const char* message;
  };
  // Drops the mesh and keeps the error, so readers with different result types fit the one
  // signature in Case.
  auto ok = [](const auto& result) -> failure::Checked<bool> {
    if (!result) return std::unexpected(result.error());
    return true;
  };
  // Static storage lets the lambdas below use it without a capture, which would stop them
  // converting to function pointers.
  static auto ok_fn = ok;
  // 0x1004 is a multiple of 4 but not of 8, as doubles need, and 0x1002 is not even a multiple of
  // 4. The oversized counts sit at the edge of a signed 64-bit byte size: 2^59 tetrahedrons of 16
  // bytes make 2^63, one more than its maximum, and 768614336404564651 holes of 12 bytes make 2^63
  // + 4, where one hole fewer would fit.
  const Case cases[] = {
      {"null positions",
       [] { return ok_fn(read_polygon_mesh({nullptr, 2, nullptr, 0, nullptr, 0})); },
       VOSSIC_STATUS_NULL_POINTER, "positions is null"},
      {"positions aligned to 4 only",
       [] { return ok_fn(read_polygon_mesh({fake_address<VossicVector3>(0x1004), 2, nullptr, 0, nullptr, 0})); },
       VOSSIC_STATUS_INVALID_ARGUMENT, "positions is misaligned"},
      {"polygon sizes after positions",
       [] { return ok_fn(read_polygon_mesh({square, 4, nullptr, 1, nullptr, 1})); },
       VOSSIC_STATUS_NULL_POINTER, "polygon_sizes is null"},
      {"polygon vertices misaligned",
       [] {
         // A valid size array, so that the reader gets past it and reaches the misaligned
         // vertices.
         static const std::uint32_t sizes[] = {3};
         return ok_fn(read_polygon_mesh({square, 4, sizes, 1, fake_address<std::uint32_t>(0x1002), 3}));
       },
       VOSSIC_STATUS_INVALID_ARGUMENT, "polygon_vertices is misaligned"},
      {"only the positions of a tetrahedral view with two null arrays",
       [] { return ok_fn(read_tetrahedral_mesh({nullptr, 4, nullptr, 1})); },
       VOSSIC_STATUS_NULL_POINTER, "positions is null"},
      {"too many tetrahedrons",
       [] { return ok_fn(read_tetrahedral_mesh({square, 4, fake_address<std::uint32_t>(0x1000), std::size_t{1} << 59})); },
       VOSSIC_STATUS_INVALID_ARGUMENT, "tetrahedrons count 576460752303423488 exceeds the address space"},
      {"null triangles",
       [] { return ok_fn(read_triangle_mesh({square, 4, nullptr, 2})); },
       VOSSIC_STATUS_NULL_POINTER, "triangles is null"},
      {"too many holes",
       [] { return ok_fn(read_face_holes(fake_address<VossicFaceHole>(0x1000), 768614336404564651u)); },
       VOSSIC_STATUS_INVALID_ARGUMENT, "holes count 768614336404564651 exceeds the address space"},
  };
  for (const Case& c : cases) {
    auto result = c.read();
    // Has to stop the test here, since error() may not be called on a result that holds a value.
    ASSERT_FALSE(result.has_value()) << c.name;
    EXPECT_EQ(result.error().status, c.status) << c.name;
    EXPECT_EQ(result.error().message, c.message) << c.name;
  }
}

TEST(ReadMesh, IndexRecordsAreCopiedWhole) {
  // Eight indices for a count of two: the second record starts at index 4 and must come out as {3,
  // 2, 1, 0}.
  const std::uint32_t tetrahedrons[] = {0, 1, 2, 3, 3, 2, 1, 0};
  auto mesh = read_tetrahedral_mesh({square, 4, tetrahedrons, 2});
  ASSERT_TRUE(mesh.has_value());
  ASSERT_EQ(mesh->tetrahedrons.size(), 2u);
  EXPECT_EQ(mesh->tetrahedrons[1], (std::array<std::uint32_t, 4>{3, 2, 1, 0}));

  const std::uint32_t triangles[] = {0, 1, 2, 0, 2, 3};
  auto triangle_mesh = read_triangle_mesh({square, 4, triangles, 2});
  ASSERT_TRUE(triangle_mesh.has_value());
  EXPECT_EQ(triangle_mesh->triangles[1], (std::array<std::uint32_t, 3>{0, 2, 3}));

  const VossicFaceHole holes[] = {{1, 2, 3}};
  auto triples = read_face_holes(holes, 1);
  ASSERT_TRUE(triples.has_value());
  EXPECT_EQ(triples->at(0), (std::array<std::uint32_t, 3>{1, 2, 3}));
}

// Sets two counts and leaves every pointer null, so the outcome depends on how the reader treats
// the counts.
VossicSurfaceMeshView surface_view(std::size_t corners, std::size_t uv_sets) {
  VossicSurfaceMeshView view{};
  view.polygon_vertex_count = corners;
  view.uv_set_count = uv_sets;
  return view;
}

TEST(ReadSurface, UvProductOverflowComesFirst) {
  // 2^31 times 2^33 is 2^64, which wraps to 0 in 64 bits and would pass for a mesh without UVs.
  // The vertex pointer is null too, so getting this message shows that the product is checked
  // ahead of that array.
  auto result = read_surface(surface_view(std::size_t{1} << 31, std::size_t{1} << 33));
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().status, VOSSIC_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(result.error().message, "uv_set_count times corner_count exceeds the address space");
}

TEST(ReadSurface, UvArrayIsCutIntoChannelsOfCornerCount) {
  const std::uint32_t sizes[] = {5};
  // The polygon visits vertex 0 twice, giving five corners over four positions. Cutting the UVs by
  // position count would therefore put the wrong entry at the start of channel 1.
  const std::uint32_t vertices[] = {0, 1, 2, 3, 0};
  VossicVector2 uvs[10];
  // Each UV carries its own flat index, so channel 0 must end with entry 4 and channel 1 begin
  // with entry 5.
  for (int i = 0; i < 10; ++i) uvs[i] = {double(i), -double(i)};
  const VossicVector3 normals[5] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  // Four doubles per colour, so 20 make the five that the view announces; those not listed are
  // zero.
  const double colours[20] = {0.5, 0.25, 0.125, 1};
  VossicSurfaceMeshView view{square, 4, sizes, 1, vertices, 5, normals, 5, uvs, 2, colours, 5};
  auto surface = read_surface(view);
  ASSERT_TRUE(surface.has_value());
  ASSERT_EQ(surface->uv_channels.size(), 2u);
  EXPECT_EQ(surface->uv_channels[0].size(), 5u);
  EXPECT_EQ(surface->uv_channels[0][4], (Vector2{4, -4}));
  EXPECT_EQ(surface->uv_channels[1][0], (Vector2{5, -5}));
  EXPECT_EQ(surface->normals.size(), 5u);
  ASSERT_EQ(surface->colours.size(), 5u);
  EXPECT_EQ(surface->colours[0], (std::array<double, 4>{0.5, 0.25, 0.125, 1}));
  EXPECT_TRUE(surface->validate().has_value());
}

TEST(ReadSurface, ChannelArraysAreCheckedInOrder) {
  VossicSurfaceMeshView view{square, 4, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0};
  view.normal_count = 1;
  view.colour_count = 1;
  // Normals and colours are both missing here, and normals must be reported first.
  EXPECT_EQ(read_surface(view).error().message, "normals is null");
  view.normal_count = 0;
  EXPECT_EQ(read_surface(view).error().message, "colours is null");
  const std::uint32_t sizes[] = {1};
  const std::uint32_t vertices[] = {0};
  // One corner times one UV set requires one UV. Colours are null as well, so this places the UV
  // check before the colour check.
  view = {square, 4, sizes, 1, vertices, 1, nullptr, 0, nullptr, 1, nullptr, 1};
  EXPECT_EQ(read_surface(view).error().message, "uvs is null");
}

// Without corners no UV data stands behind the channels, so however many the
// host names (even more than memory could hold) none is materialised.
TEST(ReadSurface, ChannelCountWithoutCornersMaterialisesNothing) {
  // With zero corners the product is 0 even for SIZE_MAX, so none of these counts may trip the
  // overflow refusal.
  for (std::size_t uv_sets : {std::size_t{3}, std::size_t{1} << 40, std::size_t{1} << 62, SIZE_MAX}) {
    auto surface = read_surface(surface_view(0, uv_sets));
    ASSERT_TRUE(surface.has_value()) << uv_sets;
    EXPECT_TRUE(surface->uv_channels.empty()) << uv_sets;
  }
}

}  // namespace
}  // namespace vossic::ffi::mesh
