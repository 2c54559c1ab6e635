#include "core/tools/splinter_image/thinning.hpp"

#include <cstdint>

namespace vossic::tools::splinter_image::thinning {

namespace {

using layer_grid::kClassShift;
using layer_grid::kLine;

constexpr std::uint32_t classified_line(std::uint32_t class_number) { return (class_number << kClassShift) | kLine; }
// A cell deleted earlier in the same scan: code 0 with its class kept as a
// mark, so that two neighbours on opposite sides of a two-pixel stroke are
// not both taken from one classification.
constexpr std::uint32_t deletion_mark(std::uint32_t class_number) { return class_number << kClassShift; }

bool touches_mark(const LayerGrid& grid, std::size_t cell, std::uint32_t mark) {
  for (int k = 0; k < layer_grid::kDirectionCount; ++k) {
    if (grid.cells[grid.neighbour(cell, k)] == mark) return true;
  }
  return false;
}

// One classification and one scan deleting the line pixels of the class;
// leaves pure codes. True when something was deleted.
bool delete_class_once(LayerGrid& grid, std::uint32_t class_number) {
  grid.code_all();
  const std::uint32_t target = classified_line(class_number);
  const std::uint32_t mark = deletion_mark(class_number);
  bool deleted = false;
  for (std::size_t c = 0; c < grid.cells.size(); ++c) {
    if (grid.cells[c] != target || touches_mark(grid, c, mark)) continue;
    grid.cells[c] = mark;
    deleted = true;
  }
  grid.clear_classes();
  return deleted;
}

// Repeats the scans of one class (pruning the free ends each deletion
// leaves) until a scan deletes nothing. True when any scan deleted.
bool delete_class(LayerGrid& grid, std::uint32_t class_number) {
  bool any = false;
  while (delete_class_once(grid, class_number)) {
    any = true;
    prune(grid);
  }
  return any;
}

}  // namespace

void prune(LayerGrid& grid) {
  const std::uint32_t free_end = classified_line(layer_grid::kEndClass);
  bool deleted = true;
  while (deleted) {
    deleted = false;
    grid.code_all();
    for (auto& value : grid.cells) {
      if (value == free_end) {
        value = 0;
        deleted = true;
      } else {
        value &= layer_grid::kCodeMask;
      }
    }
  }
}

void thin_lines(LayerGrid& grid) {
  bool deleted = true;
  while (deleted) {
    delete_class(grid, layer_grid::kEdgeClass);
    deleted = delete_class(grid, layer_grid::kThinSideClass);
  }
}

}  // namespace vossic::tools::splinter_image::thinning
