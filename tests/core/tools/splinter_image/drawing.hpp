#pragma once

// Small line drawings for the splinter-image tests: white images with black
// one-pixel lines and red vertex marks, written as pixels or as text rows.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/mesh/polygon_mesh.hpp"
#include "core/tools/splinter_image/layer_grid.hpp"
#include "core/tools/splinter_image/splinter_image.hpp"

namespace vossic::tools::splinter_image::testing {

inline constexpr Pixel kWhite = {255, 255, 255};
inline constexpr Pixel kBlack = {0, 0, 0};
inline constexpr Pixel kRed = {255, 0, 0};

struct Drawing {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<Pixel> pixels;

  Drawing(std::uint32_t w, std::uint32_t h) : width(w), height(h), pixels(std::size_t{w} * h, kWhite) {}

  void set(std::uint32_t x, std::uint32_t y, Pixel pixel) { pixels[std::size_t{y} * width + x] = pixel; }
  // A black line along a row or a column, both ends included.
  Drawing& line(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1) {
    for (std::uint32_t y = y0; y <= y1; ++y) {
      for (std::uint32_t x = x0; x <= x1; ++x) set(x, y, kBlack);
    }
    return *this;
  }
  // The outline of the square with corners (x0, y0) and (x1, y1).
  Drawing& square(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1) {
    return line(x0, y0, x1, y0).line(x0, y1, x1, y1).line(x0, y0, x0, y1).line(x1, y0, x1, y1);
  }
  Drawing& mark(std::uint32_t x, std::uint32_t y) {
    set(x, y, kRed);
    return *this;
  }
  Drawing& mark_corners(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1) {
    return mark(x0, y0).mark(x1, y0).mark(x0, y1).mark(x1, y1);
  }
  SplinterImage image() const { return {width, height, pixels}; }
};

// A grid from text rows: '.' background, '#' line pixel, 'o' vertex mark.
inline LayerGrid grid_from_rows(const std::vector<std::string>& rows) {
  LayerGrid grid(static_cast<std::uint32_t>(rows.front().size()), static_cast<std::uint32_t>(rows.size()));
  for (std::uint32_t y = 0; y < grid.height; ++y) {
    for (std::uint32_t x = 0; x < grid.width; ++x) {
      const char c = rows[y][x];
      grid.cells[grid.cell(x, y)] = c == '#' ? layer_grid::kLine : (c == 'o' ? layer_grid::kVertex : 0u);
    }
  }
  return grid;
}

// The image part of a grid as text rows ('.' 0, '#' code 1, 'o' code 3,
// '*' code 2, '?' anything else).
inline std::vector<std::string> rows_of(const LayerGrid& grid) {
  std::vector<std::string> rows;
  for (std::uint32_t y = 0; y < grid.height; ++y) {
    std::string row;
    for (std::uint32_t x = 0; x < grid.width; ++x) {
      const std::uint32_t value = grid.cells[grid.cell(x, y)];
      row += value == 0 ? '.' : value == 1 ? '#' : value == 3 ? 'o' : value == 2 ? '*' : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

// A grid before and after one operation on it, as text rows.
struct GridCase {
  const char* name;
  std::vector<std::string> before;
  std::vector<std::string> after;
};

template <typename Operation>
void expect_grid_cases(std::span<const GridCase> cases, Operation operation) {
  for (const GridCase& c : cases) {
    LayerGrid grid = grid_from_rows(c.before);
    operation(grid);
    EXPECT_EQ(rows_of(grid), c.after) << c.name;
  }
}

// How often each directed edge (a, b) occurs along the polygons' boundaries.
inline std::map<std::pair<std::uint32_t, std::uint32_t>, int> directed_edges(const PolygonMesh& mesh) {
  std::map<std::pair<std::uint32_t, std::uint32_t>, int> uses;
  for (std::span<const std::uint32_t> polygon : mesh.polygons()) {
    for (std::size_t k = 0; k < polygon.size(); ++k) ++uses[{polygon[k], polygon[(k + 1) % polygon.size()]}];
  }
  return uses;
}

// True when every directed edge occurs once and its reverse once: the
// polygons close up into consistently oriented shells.
inline bool closed_and_oriented(const PolygonMesh& mesh) {
  const auto uses = directed_edges(mesh);
  for (const auto& [edge, count] : uses) {
    auto reverse = uses.find({edge.second, edge.first});
    if (count != 1 || reverse == uses.end() || reverse->second != 1) return false;
  }
  return !uses.empty();
}

// True when every directed edge occurs as often as its reverse (a line
// walked both ways by one face makes both occur twice).
inline bool each_edge_has_reverse(const PolygonMesh& mesh) {
  const auto uses = directed_edges(mesh);
  for (const auto& [edge, count] : uses) {
    auto reverse = uses.find({edge.second, edge.first});
    if (reverse == uses.end() || reverse->second != count) return false;
  }
  return !uses.empty();
}

}  // namespace vossic::tools::splinter_image::testing
