/*
 * Checks which background holes close_gaps turns into line pixels, by comparing small grids
 * written as text before and after the call. Both the holes that must be filled and those that
 * must stay open are listed, since either mistake changes the cells found later.
 */
#include "core/tools/splinter_image/gap_closing.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/core/tools/splinter_image/drawing.hpp"

namespace vossic::tools::splinter_image::gap_closing {
namespace {

TEST(CloseGaps, FillsSmallEnclosedHolesOnly) {
  // Shape decides, not the number of pixels: a plus of five is filled, while four in a row stay
  // open. A hole that does not fit stays open as a whole, as with the 2 x 2 block that has one
  // more cell beside it. Filled pixels become '#' even when vertex marks surround them.
  const testing::GridCase cases[] = {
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
  testing::expect_grid_cases(cases, close_gaps);
}

}  // namespace
}  // namespace vossic::tools::splinter_image::gap_closing
