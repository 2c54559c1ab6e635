#include "core/collision/buried_pairs.hpp"

#include <gtest/gtest.h>

#include <string>

#include "colliders_test_scene.hpp"

namespace vossic::collision::colliders_test {
namespace {

using engine_test::box;

// A small cube (six tetrahedra) inside or beside one large cube whose island
// is put in the given state: only a driven or sleeping body holds it, and
// then every small tetrahedron is paired with the large one holding its
// centroid, although no surfaces cross.
TEST(BuriedPairs, AnAwakePieceInsideAPassiveBodyIsPairedWithIt) {
  struct Case {
    std::string name;
    std::uint8_t state;  // of the large cube's island
    Vector3 offset;      // of the small cube
    bool paired;
  };
  const Vector3 inside{-1.7, -1.1, -0.4}, beside{2.5, -1.1, -0.4};
  const Case cases[] = {
      {"inside a sleeping body", island::STATE_ASLEEP, inside, true},
      {"inside a driven body", island::STATE_DRIVEN, inside, true},
      {"inside an awake body", island::STATE_AWAKE, inside, false},
      {"beside a sleeping body", island::STATE_ASLEEP, beside, false},
  };
  for (const Case& c : cases) {
    CollisionScene scene;
    const ObjectIndex large = scene.add(box(1, 1, 1, 4.0, {-2, -2, -2}));
    const ObjectIndex small = scene.add(box(1, 1, 1, 0.1, c.offset));
    scene.engine.islands.islands[0].state = c.state;
    const std::vector<TetrahedronPair> pairs = buried_pairs::buried_pairs(
        scene.engine.colliders.all(), scene.engine.islands, scene.engine.nodes, scene.engine.elements);
    EXPECT_TRUE(pairs.empty()) << c.name << ": before any pass there are no colliders";
    const colliders::CollisionReport report = scene.detect();
    EXPECT_EQ(!report.pairs.empty(), c.paired) << c.name;
    EXPECT_TRUE(pairs_join(report.pairs, scene.tetrahedra_of(small), scene.tetrahedra_of(large))) << c.name;
    // One large tetrahedron holds each small one's centroid.
    if (c.paired) {
      EXPECT_EQ(report.pairs.size(), 6u) << c.name;
    }
  }
}

}  // namespace
}  // namespace vossic::collision::colliders_test
