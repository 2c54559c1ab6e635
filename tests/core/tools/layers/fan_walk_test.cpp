/*
 * Tests how the faces around a vertex are collected and put in order. incident_corners first
 * builds one list of face corners per vertex; walk_fan then reorders one such list in place, so
 * that neighbouring entries share an edge, and marks the faces that turn against the first. If the
 * faces do not form a single fan, the walk returns an error with the vertex.
 */
#include "core/tools/layers/layer_span/fan_walk.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace vossic::tools::layer_span::fan_walk {
namespace {

TEST(IncidentCorners, ListsEachCornerWithItsVertexInFaceAndSlotOrder) {
  const std::vector<Triangle> triangles = {{0, 1, 2}, {2, 1, 3}};
  const std::vector<FanList> fans = incident_corners(triangles, 5);
  // Entries are face, slot in the face, flipped. Vertex 2 is slot 2 of face 0 and slot 0 of face
  // 1; vertex 4 is in no face but still gets an empty list, as five vertices were asked for.
  const std::vector<FanList> expected = {
      {{0, 0, false}},
      {{0, 1, false}, {1, 1, false}},
      {{0, 2, false}, {1, 0, false}},
      {{1, 2, false}},
      {},
  };
  EXPECT_EQ(fans, expected);
}

// The walked fan as (face, flipped) pairs.
using Walked = std::vector<std::pair<std::uint32_t, bool>>;

struct WalkCase {
  const char* name;
  std::vector<Triangle> triangles;
  std::optional<Walked> walked;  // none: the walk fails for vertex 0
};

TEST(WalkFan, OrdersTheFanFromABoundaryAndMarksFacesAgainstTheFirst) {
  const std::vector<WalkCase> cases = {
      {"open consistent fan listed out of order starts at the face whose next edge is a boundary",
       {{0, 3, 4}, {0, 1, 2}, {0, 2, 3}},
       Walked{{1, false}, {2, false}, {0, false}}},
      {"a reversed face in an open fan is flipped",
       {{0, 1, 2}, {0, 3, 2}, {0, 3, 4}},
       Walked{{0, false}, {1, true}, {2, false}}},
      {"two faces meeting head to head start from the boundary before the vertex",
       {{0, 2, 1}, {0, 2, 3}},
       Walked{{0, false}, {1, true}}},
      {"a closed fan starts at its first listed face",
       {{0, 3, 1}, {0, 1, 2}, {0, 2, 3}},
       Walked{{0, false}, {1, false}, {2, false}}},
      {"in a closed fan the first face sets the orientation",
       {{0, 1, 2}, {0, 3, 2}, {0, 3, 1}},
       Walked{{0, false}, {1, true}, {2, false}}},
      {"a face and its reverse form a closed consistent fan",
       {{0, 1, 2}, {0, 2, 1}},
       Walked{{0, false}, {1, false}}},
      {"two fans touching only at the vertex", {{0, 1, 2}, {0, 3, 4}}, std::nullopt},
      {"a second fan listed first", {{0, 5, 6}, {0, 1, 2}, {0, 2, 3}}, std::nullopt},
  };
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The highest index used in the cases is 6, hence seven lists.
    std::vector<FanList> fans = incident_corners(c.triangles, 7);
    const auto walked = walk_fan(c.triangles, 0, fans[0]);
    if (!c.walked) {
      ASSERT_FALSE(walked.has_value());
      EXPECT_EQ(walked.error(), LayerError::multiple_boundaries(0));
      continue;
    }
    ASSERT_TRUE(walked.has_value());
    Walked actual;
    for (const FanCorner& corner : fans[0]) {
      // Reordering must move the slot along with its face, so each entry still has to point at
      // vertex 0.
      EXPECT_EQ(c.triangles[corner.face][corner.corner], 0u);
      actual.emplace_back(corner.face, corner.flipped);
    }
    EXPECT_EQ(actual, *c.walked);
  }
}

TEST(WalkFan, FailureNamesTheVertexAndAnEmptyFanIsFine) {
  // Vertex 0 is in no face, so its empty list walks without error. Vertex 4 joins two faces that
  // share no edge, and its nonzero index shows that the error carries the vertex passed in.
  const std::vector<Triangle> triangles = {{4, 1, 2}, {4, 3, 5}};
  std::vector<FanList> fans = incident_corners(triangles, 6);
  EXPECT_TRUE(walk_fan(triangles, 0, fans[0]).has_value());
  const auto walked = walk_fan(triangles, 4, fans[4]);
  ASSERT_FALSE(walked.has_value());
  EXPECT_EQ(walked.error(), LayerError::multiple_boundaries(4));
}

}  // namespace
}  // namespace vossic::tools::layer_span::fan_walk
