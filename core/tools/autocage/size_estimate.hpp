#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "core/tools/autocage/input_surface.hpp"

namespace vossic::tools::autocage {

// A coarse voxel estimate of the input's outer boundary area and enclosed
// volume, in normalised units.
struct SizeEstimate {
  double area = 0.0;    // A: the faces between outside cells and the rest
  double volume = 0.0;  // V: every cell the outside fill does not reach
};

// Grids [−20/17, 20/17]³ in 20³ cells of edge 2/17, marks the cells whose
// faces the surface crosses, floods the outside from the corner cell and
// measures what the flood leaves. Depends on the normalised input only.
SizeEstimate estimate(const InputSurface& surface);

// True when the triangle meets any of the candidate input triangles.
bool triangle_is_crossed(const InputSurface& surface, std::span<const std::size_t> candidates,
                         const Triangle& triangle);

// A cell of the estimate's 20³ grid.
using EstimateCell = std::array<int, 3>;

// The face neighbours of a cell inside the 20³ grid, in the order −x, +x,
// −y, +y, −z, +z.
std::vector<EstimateCell> neighbours(const EstimateCell& cell);

}  // namespace vossic::tools::autocage
