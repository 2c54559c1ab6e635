#pragma once

#include "core/tools/splinter_image/layer_grid.hpp"

namespace vossic::tools::splinter_image::thinning {

// Removes every line that ends freely, from its ends inwards, until only
// lines between vertex marks and closed lines remain. Vertex marks stay.
void prune(LayerGrid& grid);

// Thins lines to one pixel width by sequential deletion: first the pixels
// on the flat edges of thick strokes, then those on their diagonal sides,
// until neither deletes anything. Only line pixels go; vertex marks stay
// and count as drawn neighbours.
void thin_lines(LayerGrid& grid);

}  // namespace vossic::tools::splinter_image::thinning
