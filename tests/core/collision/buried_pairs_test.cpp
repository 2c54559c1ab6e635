#include "core/collision/buried_pairs.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "colliders_test_scene.hpp"

namespace vossic::collision::colliders_test {
namespace {

using engine_test::box;

// A cube (six tetrahedra) inside or beside one large cube whose island is
// put in the given state: a driven or sleeping body holds it, and so does an
// awake body at least twice its size unless it is glued there; then every
// tetrahedron of the cube is paired with the large one holding its
// centroid, although no surfaces cross.
TEST(BuriedPairs, APieceInsideAPassiveOrMuchLargerBodyIsPairedWithIt) {
  struct Case {
    std::string name;
    std::uint8_t state;  // of the large cube's island
    Vector3 offset;      // of the small cube
    double size;         // of the small cube's edge (the large one's is 4)
    bool glued;          // each small tetrahedron to one large one
    bool paired;
  };
  const Vector3 inside{-1.7, -1.1, -0.4}, beside{2.5, -1.1, -0.4}, centred{-1.2, -1.2, -1.2};
  const Case cases[] = {
      {"inside a sleeping body", island::STATE_ASLEEP, inside, 0.1, false, true},
      {"inside a driven body", island::STATE_DRIVEN, inside, 0.1, false, true},
      {"glued inside a sleeping body", island::STATE_ASLEEP, inside, 0.1, true, true},
      {"inside a much larger awake body", island::STATE_AWAKE, inside, 0.1, false, true},
      {"glued inside a much larger awake body", island::STATE_AWAKE, inside, 0.1, true, false},
      {"inside an awake body of like size", island::STATE_AWAKE, centred, 2.4, false, false},
      {"beside a sleeping body", island::STATE_ASLEEP, beside, 0.1, false, false},
  };
  for (const Case& c : cases) {
    CollisionScene scene;
    const ObjectIndex large = scene.add(box(1, 1, 1, 4.0, {-2, -2, -2}));
    const ObjectIndex small = scene.add(box(1, 1, 1, c.size, c.offset));
    scene.engine.islands.islands[0].state = c.state;
    if (c.glued) {
      const TetrahedronIndex anchor = *scene.tetrahedra_of(large).begin();
      for (TetrahedronIndex t : scene.tetrahedra_of(small))
        scene.engine.contacts.insert(contact::Contact::create(anchor, t, true));
    }
    const auto buried = [&] {
      return buried_pairs::buried_pairs(
          scene.engine.colliders.all(), scene.engine.islands, scene.engine.nodes, scene.engine.elements,
          contact_map::glued_tetrahedra(scene.engine.contacts.active.contacts(), scene.engine.elements.size()));
    };
    EXPECT_TRUE(buried().empty()) << c.name << ": before any pass there are no colliders";
    const colliders::CollisionReport report = scene.detect();
    std::vector<TetrahedronPair> pairs = buried();
    std::ranges::sort(pairs);
    EXPECT_EQ(!pairs.empty(), c.paired) << c.name;
    EXPECT_TRUE(pairs_join(pairs, scene.tetrahedra_of(small), scene.tetrahedra_of(large))) << c.name;
    // The pass reports them; one large tetrahedron holds each small one's
    // centroid.
    EXPECT_TRUE(std::ranges::includes(report.pairs, pairs)) << c.name;
    if (c.paired) {
      EXPECT_EQ(pairs.size(), 6u) << c.name;
    }
  }
}

}  // namespace
}  // namespace vossic::collision::colliders_test
