#include "core/collision/surface_entry.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "tests/core/collision/slab_fixture.hpp"

namespace vossic::collision::surface_entry {
namespace {

using slab_fixture::Slab;

// Paths against a slab of 3 × 2 × 3 unit cells (top at y = 2): only a path
// that passes into it through its outer faces enters, at the crossing;
// the faces between its elements are no surface.
TEST(SurfaceEntry, APathEntersThroughTheOuterFacesOnly) {
  const Slab slab(3, 2, 3);
  static const struct {
    Vector3 from, to;
    bool enters;
    double fraction;
    Vector3 outward;
  } cases[] = {
      {{1.3, 3.0, 1.6}, {1.3, 1.0, 1.6}, true, 0.5, {0, 1, 0}},       // down through the top
      {{1.3, 3.0, 1.6}, {1.3, -1.0, 1.6}, true, 0.25, {0, 1, 0}},     // through the whole slab: the top first
      {{-1.0, 1.5, 1.6}, {1.0, 1.5, 1.6}, true, 0.5, {-1, 0, 0}},     // in through a side
      {{1.3, 1.0, 1.6}, {1.3, 3.0, 1.6}, false, 0.0, {}},             // out through the top
      {{0.5, 1.5, 0.5}, {2.5, 0.5, 2.5}, false, 0.0, {}},             // inside, across inner faces
      {{1.0, 1.0, 1.0}, {2.0, 2.0, 2.0}, false, 0.0, {}},             // along cells' diagonals, out
      {{-1.0, 2.5, 1.6}, {4.0, 2.5, 1.6}, false, 0.0, {}},            // passing over it
      {{1.3, 3.0, 1.6}, {1.3, 2.5, 1.6}, false, 0.0, {}},             // stopping short of it
  };
  for (const auto& c : cases) {
    const std::optional<Entry> entry = first_entry(slab.colliders(), slab.nodes, c.from, c.to);
    ASSERT_EQ(entry.has_value(), c.enters) << c.from.x << " " << c.from.y << " " << c.from.z;
    if (!entry) continue;
    EXPECT_NEAR(entry->fraction, c.fraction, 1e-12);
    EXPECT_NEAR((entry->outward - c.outward).length(), 0.0, 1e-12);
    EXPECT_NEAR((entry->point - (c.from + (c.to - c.from) * c.fraction)).length(), 0.0, 1e-12);
  }
}

}  // namespace
}  // namespace vossic::collision::surface_entry
