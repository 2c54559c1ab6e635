/*
 * Tests how the prism between a face and its copy is cut into three tetrahedra. One flag per face
 * edge chooses the diagonal of the quad over that edge, and prism_tetrahedrons turns three flags
 * into tetrahedra. split_prisms does this for a whole surface from the walked fans and a vertex
 * order, and must give neighbouring prisms the same diagonal on their shared quad. oriented then
 * settles the corner order of a single tetrahedron from its positions.
 */
#include "core/tools/layers/layer_span/prism_split.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

#include "core/error/internal_fault.hpp"
#include "core/mesh/orientation.hpp"
#include "core/tools/layers/layer_span/fan_walk.hpp"
#include "core/tools/layers/layer_span/oriented.hpp"

namespace vossic::tools::layer_span::prism_split {
namespace {

using fan_walk::FanList;
using fan_walk::Triangle;

// Negative for a validly turned tetrahedron; its size is six times the volume.
double orientation(std::span<const Vector3> p, const Tetrahedron& t) {
  return mesh::orientation::orientation_value(p[t[0]], p[t[1]], p[t[2]], p[t[3]]);
}

// Any two corners of a tetrahedron are joined by an edge, so an edge exists exactly where one
// tetrahedron holds both ends.
bool has_edge(const std::array<Tetrahedron, 3>& tetrahedra, std::uint32_t a, std::uint32_t b) {
  return std::ranges::any_of(tetrahedra, [&](const Tetrahedron& t) {
    return std::ranges::find(t, a) != t.end() && std::ranges::find(t, b) != t.end();
  });
}

TEST(PrismTetrahedrons, EveryAllowedFlagPatternFillsARightPrismWithValidTetrahedra) {
  // Slots 0..2 on top (z = 1, along the face normal +z), 3..5 below.
  const std::vector<Vector3> positions = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  // Identity slots make the corner numbers in the result equal to the indices into the positions.
  const CornerSlots slots = {0, 1, 2, 3, 4, 5};
  int patterns = 0;
  for (int bits = 0; bits < 8; ++bits) {
    // Bit i set means +1 for edge i, clear means −1: bits = 5 gives the flags 1, −1, 1.
    const EdgeFlags flags = {static_cast<std::int8_t>(bits & 1 ? 1 : -1), static_cast<std::int8_t>(bits & 2 ? 1 : -1),
                             static_cast<std::int8_t>(bits & 4 ? 1 : -1)};
    // With three equal flags the diagonals run round the prism in a cycle, and no three tetrahedra
    // over its six corners fit them. That leaves 8 − 2 = 6 patterns.
    if (bits == 0 || bits == 7) continue;
    ++patterns;
    SCOPED_TRACE(testing::Message() << "flags " << int(flags[0]) << " " << int(flags[1]) << " " << int(flags[2]));
    const auto tetrahedra = prism_tetrahedrons(slots, flags);
    double volume = 0.0;
    for (const Tetrahedron& t : tetrahedra) {
      const double v = orientation(positions, t);
      EXPECT_LT(v, mesh::orientation::kValidBelow);
      volume += -v / 6.0;
    }
    // The base triangle has area 0.5 and the height is 1. With each tetrahedron valid, a sum of
    // 0.5 shows that none is missing or counted twice.
    EXPECT_NEAR(volume, 0.5, 1e-15);
    // The quad over edge i is cut from the bottom of corner i to the top of
    // corner i + 1 for +1, the other way for −1, never along both.
    for (std::uint32_t i = 0; i < 3; ++i) {
      // For edge 0, +1 requires the diagonal from 3 to 1 and −1 the one from 4 to 0; edge 2 wraps
      // round to corner 0.
      const std::uint32_t next = (i + 1) % 3;
      const bool plus = flags[i] > 0;
      EXPECT_EQ(has_edge(tetrahedra, i + 3, next), plus) << "edge " << i;
      EXPECT_EQ(has_edge(tetrahedra, next + 3, i), !plus) << "edge " << i;
    }
  }
  EXPECT_EQ(patterns, 6);
}

TEST(PrismTetrahedrons, EqualFlagsAreAnInternalFault) {
  const CornerSlots slots = {0, 1, 2, 3, 4, 5};
  for (const std::int8_t sign : {std::int8_t{1}, std::int8_t{-1}}) {
    // The failure line is reached only if the call returns normally; the handler then also pins
    // the message of the fault.
    try {
      prism_tetrahedrons(slots, {sign, sign, sign});
      ADD_FAILURE() << "no fault";
    } catch (const error::InternalFault& fault) {
      EXPECT_EQ(fault.message(), "edge flags of a face are never all equal");
    }
  }
}

struct StripCase {
  const char* name;
  std::vector<Triangle> triangles;
  bool consistent;
};

// Two faces over the unit square sharing the edge (1, 2); copies of the
// first block lie above (z = 1), those of the second below.
TEST(SplitPrisms, NeighbouringPrismsCutTheirSharedQuadAlikeForEveryOrder) {
  const std::uint32_t n = 4;
  const std::vector<Vector3> positions = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1},
                                          {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  // Reversing the second face turns its normal to −z while its first copy still lies above. The
  // shared quad must match all the same, but signs and volume are checked for the consistent pair
  // alone.
  const std::vector<StripCase> cases = {
      {"consistent faces", {{0, 1, 2}, {2, 1, 3}}, true},
      {"second face reversed", {{0, 1, 2}, {1, 2, 3}}, false},
  };
  for (const StripCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<FanList> fans = fan_walk::incident_corners(c.triangles, n);
    // split_prisms takes the fans in walked order, so each vertex list is walked before the loop
    // over the orders.
    for (std::uint32_t v = 0; v < n; ++v) ASSERT_TRUE(fan_walk::walk_fan(c.triangles, v, fans[v]).has_value());
    std::vector<std::uint32_t> order(n);
    // next_permutation returns false once it wraps round to ascending order, so starting there
    // visits each of the 4! = 24 orders once.
    std::iota(order.begin(), order.end(), 0u);
    do {
      const std::vector<Tetrahedron> tetrahedra = split_prisms(c.triangles, fans, n, order);
      ASSERT_EQ(tetrahedra.size(), 6u);
      // Tetrahedra come in groups of three in face order: 0 to 2 fill the first prism, 3 to 5 the
      // second.
      const std::array<Tetrahedron, 3> first = {tetrahedra[0], tetrahedra[1], tetrahedra[2]};
      const std::array<Tetrahedron, 3> second = {tetrahedra[3], tetrahedra[4], tetrahedra[5]};
      // The shared quad (1, 2, 1 + n, 2 + n) has the diagonals {1, 2 + n}
      // and {2, 1 + n}; each prism uses exactly one, the same one.
      const bool first_diagonal = has_edge(first, 1, 2 + n);
      EXPECT_NE(first_diagonal, has_edge(first, 2, 1 + n));
      EXPECT_EQ(has_edge(second, 1, 2 + n), first_diagonal);
      EXPECT_EQ(has_edge(second, 2, 1 + n), !first_diagonal);
      if (c.consistent) {
        double volume = 0.0;
        for (const Tetrahedron& t : tetrahedra) {
          EXPECT_LT(orientation(positions, t), mesh::orientation::kValidBelow);
          volume += -orientation(positions, t) / 6.0;
        }
        EXPECT_NEAR(volume, 1.0, 1e-15);
      }
    } while (std::next_permutation(order.begin(), order.end()));
  }
}

// A valid tetrahedron has a negative value, and swapping two corners changes the sign. Zero cannot
// be improved by a swap, and a NaN fails the comparison with zero, so both keep their order.
TEST(Oriented, SwapsTheFirstTwoCornersOnlyForAPositiveValue) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    Vector3 apex;
    bool swapped;
  };
  // Corners 0..2 are the origin, x and y; the apex decides the sign.
  const std::vector<Case> cases = {
      {"negative stays", {0, 0, -1}, false},
      {"positive is swapped", {0, 0, 1}, true},
      {"flat stays", {1, 1, 0}, false},
      {"NaN stays", {0, 0, nan}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Vector3> positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, c.apex};
    const Tetrahedron result = oriented({0, 1, 2, 3}, positions);
    EXPECT_EQ(result, (c.swapped ? Tetrahedron{1, 0, 2, 3} : Tetrahedron{0, 1, 2, 3}));
  }
}

}  // namespace
}  // namespace vossic::tools::layer_span::prism_split
