/*
 * Checks the data that surface clipping passes along, from input polygons turned into corners,
 * through corners interpolated at a cut, to the clipped surface that collects them. A cut point is
 * identified by the bits of its position, so interpolation has to give the same bits wherever the
 * same arithmetic is done, and many comparisons here are exact. The last tests fix the number
 * sequence that supplies random offsets for inner faces, including when its state may and may not
 * advance.
 */
#include "core/tools/common/clip_corner.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "core/tools/kernels/surface_clip/clipped_surface.hpp"
#include "core/tools/kernels/surface_clip/inner_face_uv.hpp"
#include "core/tools/kernels/surface_clip/input_polygons.hpp"

namespace vossic::tools::surface_clip {
namespace {

ClipCorner corner(Vector3 position, std::size_t channels) {
  ClipCorner c;
  // Channel 0 gets (0.1, −7) and channel 1 gets (1.1, −6.7), so swapped channels or components
  // would show.
  for (std::size_t i = 0; i < channels; ++i) c.uvs.push_back({0.1 + double(i), 0.3 * double(i) - 7.0});
  c.source = VertexSource::input_vertex(3);
  c.position = position;
  c.normal = {0.3, -0.4, 1e-300};
  c.colour = {0.1, 0.2, 0.3, 0.4};
  return c;
}

// The reference: one rounding after each operation, nothing fused.
double separate(double a, double b, double t) {
  // volatile forces each result to be stored as a double, which keeps the compiler from fusing the
  // multiplication and addition into one step with a single rounding.
  volatile double difference = b - a;
  volatile double product = difference * t;
  volatile double sum = product + a;
  return sum;
}

TEST(ClipCorner, InterpolationIsSubtractMultiplyAddBitForBit) {
  const ClipCorner a = corner({0.1, -3.7e-5, 12345.678901}, 2);
  ClipCorner b = corner({1.0 / 3.0, 2.0 / 7.0, -0.9}, 2);
  b.normal = {-1e-17, 5.5, 0.7};
  b.colour = {1, 0.9, 0.8, 0.7};
  b.uvs = {{0.123456789, 0.987654321}, {-3.3, 1e-9}};
  // At t = 1 the result need not be b. For the normal's x, −1e-17 − 0.3 rounds to −0.3, and adding
  // 0.3 gives 0 and not −1e-17. Replacing the formula by a shortcut for the ends would break this.
  for (double t : {0.0, 0.1, 1.0 / 3.0, 0.5, 0.999999999, 1.0}) {
    const ClipCorner c = ClipCorner::interpolate(a, b, t);
    for (int axis = 0; axis < 3; ++axis) {
      // Bits are compared because == would accept 0.0 for −0.0.
      EXPECT_EQ(std::bit_cast<std::uint64_t>(c.position[axis]),
                std::bit_cast<std::uint64_t>(separate(a.position[axis], b.position[axis], t)));
      EXPECT_EQ(std::bit_cast<std::uint64_t>(c.normal[axis]),
                std::bit_cast<std::uint64_t>(separate(a.normal[axis], b.normal[axis], t)));
    }
    for (int i = 0; i < 4; ++i) EXPECT_EQ(c.colour[i], separate(a.colour[i], b.colour[i], t));
    for (int ch = 0; ch < 2; ++ch) {
      EXPECT_EQ(c.uvs[ch].x, separate(a.uvs[ch].x, b.uvs[ch].x, t));
      EXPECT_EQ(c.uvs[ch].y, separate(a.uvs[ch].y, b.uvs[ch].y, t));
    }
    // The source comes from the interpolated position, so it can only match another cut point
    // whose coordinates agree to the last bit.
    EXPECT_EQ(c.source, VertexSource::cut_point(c.position));
  }
}

TEST(ClipCorner, AtZeroReproducesTheFirstCornerWithACutPointSource) {
  // The value −3e-310 is subnormal and would be lost if the arithmetic flushed such numbers to
  // zero.
  const ClipCorner a = corner({0.1, -3e-310, 7.25}, 2);
  const ClipCorner b = corner({5, 6, 7}, 2);
  const ClipCorner c = ClipCorner::interpolate(a, b, 0.0);
  EXPECT_EQ(position_bits(c.position), position_bits(a.position));
  EXPECT_EQ(c.normal, a.normal);
  EXPECT_EQ(c.colour, a.colour);
  EXPECT_EQ(c.uvs, a.uvs);
  // Even where the cut falls on an input vertex, the result does not inherit that vertex's source.
  EXPECT_EQ(c.source.kind, VertexSource::Kind::CutPoint);
  EXPECT_EQ(c.source.payload, position_bits(a.position));

  // The one exception is the sign of a zero: (b - a) * 0 + (-0.0) is +0.0, and
  // the arithmetic, not the first corner, decides the bits.
  const ClipCorner negative_zero = corner({-0.0, 1, 1}, 0);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(ClipCorner::interpolate(negative_zero, b, 0.0).position.x), 0u);
}

// The shorter list decides: 2 and 3 channels give 2, while 3 and 0 give none.
TEST(ClipCorner, OnlyChannelsBothCornersHaveSurvive) {
  const ClipCorner c = ClipCorner::interpolate(corner({0, 0, 0}, 2), corner({1, 1, 1}, 3), 0.5);
  EXPECT_EQ(c.uvs.size(), 2u);
  EXPECT_EQ(ClipCorner::interpolate(corner({0, 0, 0}, 3), corner({1, 1, 1}, 0), 0.5).uvs.size(), 0u);
}

TEST(VertexSource, CutPointsAreTheirCoordinateBits) {
  EXPECT_EQ(VertexSource::cut_point({1, 2, 3}), VertexSource::cut_point({1, 2, 3}));
  // Equality goes by bits, so the two zeros are different points although they compare equal as
  // numbers.
  EXPECT_NE(VertexSource::cut_point({0.0, 2, 3}), VertexSource::cut_point({-0.0, 2, 3}));
  EXPECT_NE(VertexSource::cut_point({1, 2, 3}), VertexSource::cut_point({1, 2, std::nextafter(3.0, 4.0)}));
  // Equal payloads of different kinds differ.
  EXPECT_NE(VertexSource::input_vertex(5), VertexSource::splinter_vertex(5));
  // Equal sources must hash equally for lookups to work. Unequal ones may collide, so nothing is
  // required of them.
  EXPECT_EQ(VertexSourceHash{}(VertexSource::input_vertex(5)), VertexSourceHash{}(VertexSource::input_vertex(5)));
}

// Sizes and source ids grow by one per polygon, corners and flags by one per corner. A single
// corner and a triangle thus give 2 sizes and 4 flags, the triangle's flag repeated three times.
TEST(ClippedSurface, PushAppendsOneSizeOneSourceAndAFlagsWordPerCorner) {
  ClippedSurface s;
  s.push({corner({0, 0, 0}, 1)}, 7, 0);
  const CornerFlags inner = corner_flags::inner_face(TetrahedronIndex(5), 2);
  s.push({corner({1, 0, 0}, 1), corner({0, 1, 0}, 1), corner({0, 0, 1}, 1)}, inner, -1);
  EXPECT_EQ(s.polygon_sizes, (std::vector<std::uint32_t>{1, 3}));
  EXPECT_EQ(s.flags, (std::vector<CornerFlags>{7, inner, inner, inner}));
  EXPECT_EQ(s.source_ids, (std::vector<std::int32_t>{0, -1}));
  ASSERT_EQ(s.corners.size(), 4u);
  EXPECT_EQ(s.corners[3].position, (Vector3{0, 0, 1}));
  // push leaves both tetrahedron lists alone.
  EXPECT_TRUE(s.vertex_tetrahedra.empty());
  EXPECT_TRUE(s.brick_tetrahedra.empty());
}

TEST(InputPolygons, CornersTakeTheirOwnAttributesAndTheirVertexPosition) {
  SurfaceMesh s;
  s.positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  // The polygon without corners keeps its place in the result, so output indices still match input
  // polygons. It uses up no corners, and polygon 2 begins at corner 3 + 0 = 3.
  s.polygon_sizes = {3, 0, 3};
  s.polygon_vertices = {0, 1, 2, 2, 3, 0};
  s.uv_channels = {{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}, {{0, 9}, {1, 9}, {2, 9}, {3, 9}, {4, 9}, {5, 9}}};
  s.colours.assign(6, {0.5, 0.5, 0.5, 1});
  const auto polygons = input_polygons(s);
  ASSERT_EQ(polygons.size(), 3u);
  EXPECT_TRUE(polygons[1].empty());
  const ClipCorner& c = polygons[2][1];  // corner k = 4, vertex 3
  EXPECT_EQ(c.position, (Vector3{0, 1, 0}));
  EXPECT_EQ(c.source, VertexSource::input_vertex(3));
  // UVs are looked up by corner number, 4 here, while the position is looked up by vertex number,
  // 3.
  EXPECT_EQ(c.uvs, (std::vector<Vector2>{{4, 0}, {4, 9}}));
  EXPECT_EQ(c.normal, (Vector3{0, 0, 0}));  // the surface has no normals
  EXPECT_EQ(c.colour[0], 0.5);
  EXPECT_TRUE(input_polygons(SurfaceMesh{}).empty());
}

// The starting state is fixed, so the draws below can be compared with known values. State and
// selector begin equal.
TEST(InnerFaceUv, StartsFromTheCongruenceStartedAtOne) {
  const InnerFaceUv uv;
  EXPECT_EQ(uv.generator().table()[0], 0x3C88596Cu);
  EXPECT_EQ(uv.generator().table()[31], 0x2D61D521u);
  EXPECT_EQ(uv.generator().state(), 0x558AEC0Cu);
  EXPECT_EQ(uv.generator().selector(), 0x558AEC0Cu);
}

TEST(InnerFaceUv, FirstAngleDrawAndFirstOffsetPair) {
  InnerFaceUv uv;
  const std::uint32_t r = uv.draw_single();
  EXPECT_EQ(r, 0x401D90E6u);
  const double theta = (double(r) * InnerFaceUv::draw_scale) * 6.283185307179586;
  // Allows four steps between neighbouring doubles, because the angle goes through two rounded
  // multiplications.
  EXPECT_LE(std::fabs(theta - 1.5736309324561717), 4 * (std::nextafter(1.5736309324561717, 2.0) - 1.5736309324561717));
  const auto offsets = uv.draw(0, 1);
  ASSERT_EQ(offsets.size(), 1u);
  // Exact comparison is possible since a 32-bit integer fits a double and ldexp changes only the
  // exponent. The y value is the table's first starting entry, handed out by this draw.
  EXPECT_EQ(offsets[0].x, std::ldexp(double(0x0438E694u), -32));
  EXPECT_EQ(offsets[0].y, std::ldexp(double(0x3C88596Cu), -32));
}

// An empty range and a reversed one both yield nothing. If either advanced the state, all later
// offsets would shift.
TEST(InnerFaceUv, EmptyRangeDrawsNothingAndKeepsTheState) {
  InnerFaceUv uv;
  const InnerFaceUv before = uv;
  EXPECT_TRUE(uv.draw(3, 3).empty());
  EXPECT_TRUE(uv.draw(5, 2).empty());
  EXPECT_EQ(uv.generator().table(), before.generator().table());
  EXPECT_EQ(uv.generator().state(), before.generator().state());
  EXPECT_EQ(uv.generator().selector(), before.generator().selector());
}

TEST(InnerFaceUv, APairIsTheDoubleStepOfTheState) {
  InnerFaceUv uv;
  const std::uint32_t state = uv.generator().state();
  const auto values = uv.draw(0, 3);
  ASSERT_EQ(values.size(), 3u);
  std::uint32_t expected = state;
  // Unsigned arithmetic wraps at 2^32, as the generator's state does. Three pairs take three of
  // these steps.
  for (int i = 0; i < 3; ++i) expected = expected * 389569705u + 1196435762u;
  EXPECT_EQ(uv.generator().state(), expected);
  for (const Vector2& v : values) {
    EXPECT_GE(v.x, 0.0);
    // The range excludes 1: the largest 32-bit draw divided by 2^32 is still below it.
    EXPECT_LT(v.x, 1.0);
    EXPECT_GE(v.y, 0.0);
    EXPECT_LT(v.y, 1.0);
  }
  // A new instance repeats the sequence, so instances share no state.
  InnerFaceUv twin;
  EXPECT_EQ(twin.draw(0, 3), values);
}

}  // namespace
}  // namespace vossic::tools::surface_clip
