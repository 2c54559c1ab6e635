#include "core/tools/splinter_image/gap_closing.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <vector>

namespace vossic::tools::splinter_image::gap_closing {

namespace {

struct Offset {
  std::ptrdiff_t dx = 0;  // to the right
  std::ptrdiff_t dy = 0;  // downwards
  bool operator==(const Offset&) const = default;
};

// The hole shapes that are filled, relative to the hole's first cell in
// row-major order: a row of three with the cells above and below its middle,
// the same as a column, and a 2 × 2 block.
constexpr std::array<Offset, 5> kRowShape = {{{0, 0}, {1, 0}, {2, 0}, {1, -1}, {1, 1}}};
constexpr std::array<Offset, 5> kColumnShape = {{{0, 0}, {0, 1}, {0, 2}, {-1, 1}, {1, 1}}};
constexpr std::array<Offset, 4> kBlockShape = {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}};

template <std::size_t N>
bool in_shape(const std::array<Offset, N>& shape, Offset offset) {
  return std::find(shape.begin(), shape.end(), offset) != shape.end();
}

bool in_any_shape(Offset offset) {
  return in_shape(kRowShape, offset) || in_shape(kColumnShape, offset) || in_shape(kBlockShape, offset);
}

template <std::size_t N>
bool all_in_shape(const std::array<Offset, N>& shape, const std::vector<Offset>& region) {
  return std::ranges::all_of(region, [&](Offset offset) { return in_shape(shape, offset); });
}

constexpr std::array<int, 4> kSides = {layer_grid::kN, layer_grid::kW, layer_grid::kE, layer_grid::kS};

// The 4-connected background region of `start`, or nothing when it grows
// past the union of the shapes (or reaches the border, which no fillable
// hole can touch: the border ring is larger than any shape).
std::optional<std::vector<std::size_t>> small_region(const LayerGrid& grid, std::size_t start) {
  const auto column = static_cast<std::ptrdiff_t>(grid.column_of(start));
  const auto row = static_cast<std::ptrdiff_t>(grid.row_of(start));
  std::vector<std::size_t> region = {start};
  for (std::size_t next = 0; next < region.size(); ++next) {
    for (int side : kSides) {
      const std::size_t cell = grid.neighbour(region[next], side);
      if ((grid.cells[cell] & 1u) != 0) continue;
      if (std::ranges::find(region, cell) != region.end()) continue;
      const Offset offset{static_cast<std::ptrdiff_t>(grid.column_of(cell)) - column,
                          static_cast<std::ptrdiff_t>(grid.row_of(cell)) - row};
      if (!in_any_shape(offset) || grid.on_border(cell)) return std::nullopt;
      region.push_back(cell);
    }
  }
  return region;
}

}  // namespace

void close_gaps(LayerGrid& grid) {
  if (grid.width < 3 || grid.height < 3) return;
  for (std::size_t row = 2; row + 1 <= grid.height; ++row) {
    for (std::size_t column = 2; column + 1 <= grid.width; ++column) {
      const std::size_t start = row * grid.stride + column;
      if ((grid.cells[start] & 1u) != 0) continue;
      auto region = small_region(grid, start);
      if (!region) continue;
      std::vector<Offset> offsets;
      for (std::size_t cell : *region) {
        offsets.push_back({static_cast<std::ptrdiff_t>(grid.column_of(cell)) - static_cast<std::ptrdiff_t>(column),
                           static_cast<std::ptrdiff_t>(grid.row_of(cell)) - static_cast<std::ptrdiff_t>(row)});
      }
      if (all_in_shape(kRowShape, offsets) || all_in_shape(kColumnShape, offsets) ||
          all_in_shape(kBlockShape, offsets)) {
        for (std::size_t cell : *region) grid.cells[cell] = layer_grid::kLine;
      }
    }
  }
}

}  // namespace vossic::tools::splinter_image::gap_closing
