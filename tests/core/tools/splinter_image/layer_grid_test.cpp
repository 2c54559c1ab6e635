#include "core/tools/splinter_image/layer_grid.hpp"

#include <gtest/gtest.h>

#include <string>

#include "tests/core/tools/splinter_image/drawing.hpp"

namespace vossic::tools::splinter_image::layer_grid {
namespace {

TEST(PixelCode, MarksLinesAndBackground) {
  struct Case {
    Pixel pixel;
    std::uint32_t code;
  };
  const Case cases[] = {
      {{0, 0, 0}, kLine},
      {{255, 0, 0}, kVertex},
      {{200, 10, 15}, kVertex},  // 8 · 25 = 200: just a mark
      {{200, 10, 16}, kBackground},
      {{255, 255, 255}, kBackground},
      {{127, 8, 7}, kLine},  // 8 + 7 = 15: just a line
      {{127, 8, 8}, kBackground},
      {{128, 8, 9}, kBackground},  // too bright for a line, too pale for a mark
      {{128, 8, 8}, kVertex},
      {{255, 255, 0}, kBackground},  // b1 + b2 is summed without wrapping
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pixel_code(c.pixel), c.code) << int(c.pixel[0]) << "," << int(c.pixel[1]) << "," << int(c.pixel[2]);
  }
}

// The rule written over the clockwise neighbour string ('1' set), as a
// second reading of it.
std::uint8_t class_from_string(unsigned index) {
  const int clockwise[8] = {kNW, kN, kNE, kE, kSE, kS, kSW, kW};
  std::string ring;
  for (int d : clockwise) ring += ((index >> d) & 1) ? '1' : '0';
  int n = 0;
  int t = 0;
  for (int k = 0; k < 8; ++k) {
    n += ring[k] == '1';
    t += ring[k] == '0' && ring[(k + 1) % 8] == '1';
  }
  if (t == 0) return n == 0 ? 4 : 2;
  if (t == 1) return n <= 4 ? 4 : (n == 5 ? 3 : 2);
  if (t >= 3) return 5;
  // Places 0, 2, 4, 6 of the ring are the diagonals.
  int lone_diagonals = 0;
  for (int k = 0; k < 8; k += 2) {
    lone_diagonals += ring[k] == '0' && ring[(k + 7) % 8] == '1' && ring[(k + 1) % 8] == '1';
  }
  return lone_diagonals == 1 ? 1 : 0;
}

unsigned rotated_quarter(unsigned index) {
  // NW→NE→SE→SW and N→E→S→W.
  const int to[8] = {kNE, kE, kSE, kN, kS, kNW, kW, kSW};
  unsigned rotated = 0;
  for (int d = 0; d < 8; ++d) rotated |= ((index >> d) & 1u) << to[d];
  return rotated;
}

unsigned mirrored(unsigned index) {
  const int to[8] = {kNE, kN, kNW, kE, kW, kSE, kS, kSW};
  unsigned mirror = 0;
  for (int d = 0; d < 8; ++d) mirror |= ((index >> d) & 1u) << to[d];
  return mirror;
}

TEST(ClassTable, EveryEntryFollowsTheRuleAndIgnoresRotationAndMirroring) {
  const auto& table = class_table();
  for (unsigned index = 0; index < 256; ++index) {
    EXPECT_EQ(table[index], class_from_string(index)) << index;
    EXPECT_EQ(table[index], table[rotated_quarter(index)]) << index;
    EXPECT_EQ(table[index], table[mirrored(index)]) << index;
  }
}

TEST(ClassTable, Samples) {
  const std::pair<unsigned, std::uint8_t> samples[] = {{0, 4},  {10, 1}, {24, 0},  {66, 0},
                                                       {31, 3}, {95, 0}, {165, 5}, {255, 2}};
  for (auto [index, expected] : samples) EXPECT_EQ(class_table()[index], expected) << index;
}

TEST(LayerGrid, CodesSitInsideABackgroundBorderAndClassesComeAndGo) {
  LayerGrid grid = testing::grid_from_rows({
      "o##",
      "...",
  });
  EXPECT_EQ(grid.stride, 5u);
  EXPECT_EQ(grid.cells.size(), 20u);
  EXPECT_EQ(grid.cells[grid.cell(0, 0)], kVertex);
  EXPECT_EQ(grid.cell(0, 0), 6u);
  grid.code_all();
  // The mark and the line's far end have one drawn neighbour: ends (4); the
  // middle pixel joins them (W and E set: 0).
  EXPECT_EQ(grid.cells[grid.cell(0, 0)], (kEndClass << kClassShift) | kVertex);
  EXPECT_EQ(grid.cells[grid.cell(1, 0)], (kJoiningClass << kClassShift) | kLine);
  EXPECT_EQ(grid.cells[grid.cell(2, 0)], (kEndClass << kClassShift) | kLine);
  EXPECT_EQ(grid.cells[grid.cell(0, 1)], 0u);
  grid.clear_classes();
  EXPECT_EQ(testing::rows_of(grid), (std::vector<std::string>{"o##", "..."}));
  for (std::size_t c = 0; c < grid.cells.size(); ++c) {
    if (grid.on_border(c)) {
      EXPECT_EQ(grid.cells[c], 0u) << c;
    }
  }
}

}  // namespace
}  // namespace vossic::tools::splinter_image::layer_grid
