#include "core/tools/splinter_image/gap_closing.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/core/tools/splinter_image/drawing.hpp"

namespace vossic::tools::splinter_image::gap_closing {
namespace {

TEST(CloseGaps, FillsSmallEnclosedHolesOnly) {
  struct Case {
    const char* name;
    std::vector<std::string> before;
    std::vector<std::string> after;
  };
  const Case cases[] = {
      {"one pixel inside a thick band",
       {".......", "#######", "###.###", "#######", "......."},
       {".......", "#######", "#######", "#######", "......."}},
      {"a notch open to the outside",
       {".......", "###.###", "#######", "#######", "......."},
       {".......", "###.###", "#######", "#######", "......."}},
      {"three in a row", {"#######", "#...###", "#######"}, {"#######", "#######", "#######"}},
      {"three in a column", {"###", "#.#", "#.#", "#.#", "###"}, {"###", "###", "###", "###", "###"}},
      {"a 2 x 2 block", {"####", "#..#", "#..#", "####"}, {"####", "####", "####", "####"}},
      {"a plus, from its top cell",
       {"#####", "##.##", "#...#", "##.##", "#####"},
       {"#####", "#####", "#####", "#####", "#####"}},
      {"four in a row stay open", {"######", "#....#", "######"}, {"######", "#....#", "######"}},
      {"an L of four stays open", {"#####", "#..##", "#...#", "#####"}, {"#####", "#..##", "#...#", "#####"}},
      {"vertex marks enclose too", {"ooo", "o.o", "ooo"}, {"ooo", "o#o", "ooo"}},
      {"holes on the image's edge are never starts", {"#.#", "###", "###"}, {"#.#", "###", "###"}},
  };
  for (const Case& c : cases) {
    LayerGrid grid = testing::grid_from_rows(c.before);
    close_gaps(grid);
    EXPECT_EQ(testing::rows_of(grid), c.after) << c.name;
  }
}

}  // namespace
}  // namespace vossic::tools::splinter_image::gap_closing
