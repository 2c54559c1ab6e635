#include "core/tools/splinter_image/thinning.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/core/tools/splinter_image/drawing.hpp"

namespace vossic::tools::splinter_image::thinning {
namespace {

struct Case {
  const char* name;
  std::vector<std::string> before;
  std::vector<std::string> after;
};

TEST(Prune, RemovesLinesThatEndFreely) {
  const Case cases[] = {
      {"a spur off a line between marks",
       {"o#####o", "...#...", "...#..."},
       {"o#####o", ".......", "......."}},
      {"a line without marks", {".......", ".#####.", "......."}, {".......", ".......", "......."}},
      {"a closed loop stays", {".###.", ".#.#.", ".###."}, {".###.", ".#.#.", ".###."}},
      {"a lone mark stays", {"...", ".o.", "..."}, {"...", ".o.", "..."}},
  };
  for (const Case& c : cases) {
    LayerGrid grid = testing::grid_from_rows(c.before);
    prune(grid);
    EXPECT_EQ(testing::rows_of(grid), c.after) << c.name;
  }
}

TEST(ThinLines, LeavesOnePixelLines) {
  const Case cases[] = {
      {"a band three thick between marks",
       {"..........", ".########.", ".o######o.", ".########.", ".........."},
       {"..........", "..........", ".o######o.", "..........", ".........."}},
      {"a band three thick without marks",
       {"..........", ".########.", ".########.", ".########.", ".........."},
       {"..........", "..........", "..........", "..........", ".........."}},
      {"a closed loop loses its corners",
       {".....", ".###.", ".#.#.", ".###.", "....."},
       {".....", "..#..", ".#.#.", "..#..", "....."}},
      {"a one-pixel line stays", {"o####o"}, {"o####o"}},
  };
  for (const Case& c : cases) {
    LayerGrid grid = testing::grid_from_rows(c.before);
    thin_lines(grid);
    EXPECT_EQ(testing::rows_of(grid), c.after) << c.name;
  }
}

}  // namespace
}  // namespace vossic::tools::splinter_image::thinning
