#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/tools/splinter_image/splinter_image.hpp"

namespace vossic::tools::splinter_image::layer_grid {

// Pixel codes, held in bits 0-1 of a cell. Bit 0 set means "drawn" (a line
// or vertex pixel).
inline constexpr std::uint32_t kBackground = 0;
inline constexpr std::uint32_t kLine = 1;
inline constexpr std::uint32_t kGatheredVertex = 2;  // a vertex pixel already in a vertex
inline constexpr std::uint32_t kVertex = 3;
inline constexpr std::uint32_t kCodeMask = 3;
// Neighbourhood classes live in bits 8 and up while a classification holds.
inline constexpr std::uint32_t kClassShift = 8;

// Neighbourhood classes: what a pixel is to the lines around it.
inline constexpr std::uint32_t kJoiningClass = 0;   // joins two separate parts: must stay
inline constexpr std::uint32_t kThinSideClass = 1;  // deletable in the second thinning phase
inline constexpr std::uint32_t kInteriorClass = 2;  // inside a thick part
inline constexpr std::uint32_t kEdgeClass = 3;      // deletable in the first thinning phase
inline constexpr std::uint32_t kEndClass = 4;       // isolated, or the end of a line
inline constexpr std::uint32_t kJunctionClass = 5;  // where three or more lines meet

// Neighbour directions; also the bit order of the neighbourhood index.
enum Direction : int { kNW, kN, kNE, kW, kE, kSW, kS, kSE };
inline constexpr int kDirectionCount = 8;

// The image as one 32-bit value per cell with a one-cell background border,
// so that every image pixel has all eight neighbours inside the grid.
struct LayerGrid {
  // (width + 2) × (height + 2) values, row by row; pixel (x, y) is the cell
  // at column x + 1, row y + 1.
  std::vector<std::uint32_t> cells;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::size_t stride = 0;  // width + 2
  // Index offsets of the neighbours, in Direction order.
  std::array<std::ptrdiff_t, kDirectionCount> offsets{};

  // An all-background grid for an image of width × height pixels.
  LayerGrid(std::uint32_t width, std::uint32_t height);
  // The grid of an image whose pixel count is width × height.
  static LayerGrid from_image(const SplinterImage& image);

  std::size_t cell(std::uint32_t x, std::uint32_t y) const { return (y + 1) * stride + x + 1; }
  std::size_t neighbour(std::size_t cell, int direction) const {
    return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(cell) + offsets[direction]);
  }
  std::size_t column_of(std::size_t cell) const { return cell % stride; }
  std::size_t row_of(std::size_t cell) const { return cell / stride; }
  bool on_border(std::size_t cell) const;

  // Writes the neighbourhood class of every non-zero cell into its bits 8
  // and up.
  void code_all();
  // Back to pure codes: every cell keeps bits 0-1 only.
  void clear_classes();
};

// The code of a pixel: vertex mark (3), line (1) or background (0).
std::uint32_t pixel_code(const Pixel& pixel);

// The class of a neighbourhood index (bit k set when the neighbour in
// direction k is drawn), computed from the rule the class table follows.
std::uint8_t class_by_rule(std::uint8_t neighbourhood);

// All 256 classes, built once from class_by_rule.
const std::array<std::uint8_t, 256>& class_table();

}  // namespace vossic::tools::splinter_image::layer_grid

namespace vossic::tools::splinter_image {
using layer_grid::LayerGrid;
}
