#include "core/fracture/group_merge.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "fracture_world.hpp"

namespace vossic::fracture::group_merge {
namespace {

// Two cubes of six tetrahedra each; tetrahedra 0–5 form the first cube, all
// holding node 0. In each cube, tetrahedra 0 and 1 share a face, as do 2 and 3.
TEST(MergeSplitGroups, JoinsFaceGroupsAndTheTetrahedraAroundDrivenNodes) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::uint32_t, std::int64_t>> keys;  // (tetrahedron, key) set before the merge
    bool drive_node_0;
    std::vector<std::int64_t> expected;                        // keys of the twelve tetrahedra afterwards
  };
  const Case cases[] = {
      {"distinct keys and no driven node change nothing", {}, false,
       {-1, -2, -3, -4, -5, -6, -7, -8, -9, -10, -11, -12}},
      {"face-joined equal keys stay", {{0, 3}, {1, 3}, {6, 3}}, false,
       {3, 3, -3, -4, -5, -6, 3, -8, -9, -10, -11, -12}},
      // The joins around the driven node end at the root of its last tetrahedron.
      {"a driven node without face groups gives the root's key", {}, true,
       {-6, -6, -6, -6, -6, -6, -7, -8, -9, -10, -11, -12}},
      {"the largest face-joined key wins", {{0, 3}, {1, 3}, {2, 9}, {3, 9}}, true,
       {9, 9, 9, 9, 9, 9, -7, -8, -9, -10, -11, -12}},
      // Tetrahedron 6 shares key 9 but no face with the first cube: it keeps it alone.
      {"equal keys without a shared face stay apart", {{0, 9}, {6, 9}, {2, 4}, {3, 4}}, true,
       {4, 4, 4, 4, 4, 4, 9, -8, -9, -10, -11, -12}},
  };
  for (const Case& c : cases) {
    testing::FractureWorld world;
    world.add_object(testing::bar(2, 1, 1), world.add_material(testing::breakable_material(1000.0)));
    for (const auto& [t, key] : c.keys) world.elements[t].split_key = key;
    if (c.drive_node_0) world.nodes.flags[0] |= node::DRIVEN;
    merge_split_groups(world.objects[0], world.elements, world.nodes);
    std::vector<std::int64_t> keys;
    for (const element::Element& e : world.elements) keys.push_back(e.split_key);
    EXPECT_EQ(keys, c.expected) << c.name;
  }
}

}  // namespace
}  // namespace vossic::fracture::group_merge
