#pragma once

#include "core/tools/splinter_image/layer_grid.hpp"

namespace vossic::tools::splinter_image::gap_closing {

// Fills small background holes enclosed by drawn pixels (one cell, three in
// a row or a column, a 2 × 2 block, a five-cell plus), so that thick
// strokes with specks in them thin to one line instead of a loop. Works on
// pure codes; cells it fills count as drawn for every later hole.
void close_gaps(LayerGrid& grid);

}  // namespace vossic::tools::splinter_image::gap_closing
