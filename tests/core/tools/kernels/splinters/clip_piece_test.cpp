#include "core/tools/kernels/splinters/clip_piece.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "core/tools/kernels/splinters/splinter_preparation.hpp"
#include "core/tools/kernels/surface_clip/input_polygons.hpp"
#include "tests/core/tools/kernels/splinters/splinter_scene.hpp"

namespace vossic::tools::splinters::piece_clipper {
namespace {

// The box surface [0,1]^3 with its +x side moved out by `shift`, clipped by
// the plane x = 1 alone.
std::optional<ClippedPiece> clip_at_x1(double shift, double offset = -1.0) {
  SurfaceMesh surface = scene::box_surface(0.0, 1.0);
  for (Vector3& p : surface.positions) {
    if (p.x == 1.0) p.x += shift;
  }
  const auto polygons = surface_clip::input_polygons(surface);
  const SourceSurface source{surface.positions, polygons};
  const piece_planes::HullPlane plane{{1, 0, 0}, offset};
  return clip_piece(source.faces(), surface.positions, std::span(&plane, 1), 1, 1.0);
}

std::size_t caps_in(const ClippedPiece& piece) {
  std::size_t caps = 0;
  for (const SplinterFace& face : piece.faces) caps += is_cap_tag(face.tag) ? 1 : 0;
  return caps;
}

TEST(ClipPiece, PlaneSkipsAbandonsOrCuts) {
  struct Case {
    const char* name;
    double shift;
    double offset;
    bool abandoned;
    std::size_t faces;  // triangles, caps included
    std::size_t caps;
  } cases[] = {
      // Nothing outside before any cut: the plane is skipped and the quads
      // only split into triangles.
      {"side on the plane", 0.0, -1.0, false, 12, 0},
      {"side within 1e-6 beyond the plane counts as on it", 5e-7, -1.0, false, 12, 0},
      // 2e-6 beyond: the side lies outside and is cut off; the four side
      // quads lose a sliver and the opening is capped in the plane.
      {"side 2e-6 beyond the plane is cut off and capped", 2e-6, -1.0, false, 12, 2},
      {"the whole surface beyond the plane", 0.0, 2.0, true, 0, 0},
  };
  for (const auto& c : cases) {
    const auto piece = clip_at_x1(c.shift, c.offset);
    ASSERT_EQ(!piece.has_value(), c.abandoned) << c.name;
    if (!piece) continue;
    EXPECT_EQ(piece->faces.size(), c.faces) << c.name;
    EXPECT_EQ(caps_in(*piece), c.caps) << c.name;
    for (const SplinterFace& face : piece->faces) {
      EXPECT_EQ(face.corners.size(), 3u) << c.name;
      for (const SplinterCorner& corner : face.corners) {
        ASSERT_LT(corner.vertex, piece->vertices.size()) << c.name;
        EXPECT_LE(piece->vertices[corner.vertex].x, 1.0 + 1e-6) << c.name;
        if (is_cap_tag(face.tag)) {
          EXPECT_EQ(corner.clip_corner.normal, (Vector3{1, 0, 0})) << c.name;
        }
      }
    }
  }
}

}  // namespace
}  // namespace vossic::tools::splinters::piece_clipper
