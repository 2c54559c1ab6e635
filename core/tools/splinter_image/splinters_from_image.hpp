#pragma once

#include <expected>

#include "core/mesh/polygon_mesh.hpp"
#include "core/tools/splinter_image/error.hpp"
#include "core/tools/splinter_image/splinter_image.hpp"

namespace vossic::tools::splinter_image {

// Turns a line drawing into a splinter cage: one closed prism per closed
// cell of the drawing, between z = origin.z and z = origin.z − size.z, with
// the image spread over size.x × size.y from origin (x, y) (rows grow along
// +y). Dark pixels are lines and bright red pixels vertex marks (see
// layer_grid::pixel_code). Checks, in order: "image has no pixels",
// "pixel count differs from width times height", "non-finite value"; the
// drawing itself can give "empty layer", "endless cycle", "edge face already
// set" and "no closed cell". Keeps nothing; runs on the calling thread.
std::expected<PolygonMesh, SplinterImageError> splinters_from_image(const SplinterImage& image,
                                                                    const SplinterImageParameters& parameters);

}  // namespace vossic::tools::splinter_image
