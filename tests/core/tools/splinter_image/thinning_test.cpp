/*
 * Checks on small drawn pixel grids ('#' line, 'o' mark, '.' empty) what prune and thin_lines
 * leave of lines, bands and loops, each case giving the rows before and after.
 */
#include "core/tools/splinter_image/thinning.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/core/tools/splinter_image/drawing.hpp"

namespace vossic::tools::splinter_image::thinning {
namespace {

TEST(Prune, RemovesLinesThatEndFreely) {
  // A mark holds the end of a line and a loop has no end, so both stay, while the spur and the
  // five-pixel line without marks disappear whole.
  const testing::GridCase cases[] = {
      {"a spur off a line between marks",
       {"o#####o", "...#...", "...#..."},
       {"o#####o", ".......", "......."}},
      {"a line without marks", {".......", ".#####.", "......."}, {".......", ".......", "......."}},
      {"a closed loop stays", {".###.", ".#.#.", ".###."}, {".###.", ".#.#.", ".###."}},
      {"a lone mark stays", {"...", ".o.", "..."}, {"...", ".o.", "..."}},
  };
  testing::expect_grid_cases(cases, prune);
}

TEST(ThinLines, LeavesOnePixelLines) {
  // Without marks the band vanishes altogether, as an unanchored line does under prune. The loop
  // keeps four pixels that touch only diagonally, so diagonal contact has to count as connected.
  const testing::GridCase cases[] = {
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
  testing::expect_grid_cases(cases, thin_lines);
}

}  // namespace
}  // namespace vossic::tools::splinter_image::thinning
