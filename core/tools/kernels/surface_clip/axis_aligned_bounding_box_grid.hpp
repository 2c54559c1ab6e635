#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/geometry/axis_aligned_bounding_box.hpp"
#include "core/math/vector3.hpp"

namespace vossic::tools::surface_clip {

// The box of the points, componentwise minimum and maximum from the first
// point on, preferring a number over NaN (so a coordinate NaN in every point
// stays NaN); none for no points.
std::optional<AxisAlignedBoundingBox> box_of(std::span<const Vector3> points);

// A uniform grid of nx * ny * nz cells over a box, each cell listing the keys
// whose boxes touch it. Points and boxes outside the grid's box fall into the
// border cells.
class AxisAlignedBoundingBoxGrid {
 public:
  using Cell = std::array<std::uint32_t, 3>;

  // Cell counts below 1 count as 1.
  AxisAlignedBoundingBoxGrid(const AxisAlignedBoundingBox& box, Cell counts);

  // The cell (x, y, z) a point falls in.
  Cell cell_of(const Vector3& point) const;
  // The keys of the cell a point falls in, in insertion order.
  std::span<const std::uint32_t> keys_at(const Vector3& point) const;
  // Appends `key` to every cell the box touches (z outermost, then y, then x).
  void insert(std::uint32_t key, const AxisAlignedBoundingBox& box);
  // Clears `keys` and fills it with the keys of every cell the box touches,
  // ascending, each once.
  void keys_overlapping(const AxisAlignedBoundingBox& box, std::vector<std::uint32_t>& keys) const;

  const AxisAlignedBoundingBox& box() const { return box_; }
  const Cell& counts() const { return counts_; }

 private:
  std::uint32_t axis_cell(int axis, double x) const;
  std::size_t cell_index(std::uint32_t x, std::uint32_t y, std::uint32_t z) const;

  std::vector<std::vector<std::uint32_t>> cells_;
  AxisAlignedBoundingBox box_;
  Cell counts_;
};

}  // namespace vossic::tools::surface_clip
