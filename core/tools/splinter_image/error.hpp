#pragma once

#include <cstdint>
#include <string_view>

namespace vossic::tools::splinter_image::error {

// Why a line drawing gave no splinter cage. Numbered 0..6 in this order;
// none carries an index.
enum class SplinterImageError : std::uint8_t {
  NoPixels,            // width or height 0
  PixelCountMismatch,  // pixel count differs from width times height
  NonFiniteValue,      // a size or origin component is not finite
  EmptyLayer,          // no vertex was found, or none survived clean-up
  NoClosedCell,        // the drawing encloses no cell
  EndlessCycle,        // an outline walk did not close
  EdgeFaceAlreadySet,  // an outline walk met an edge side twice
};

// The fixed message, e.g. "empty layer".
std::string_view display(SplinterImageError error);

}  // namespace vossic::tools::splinter_image::error

namespace vossic::tools::splinter_image {
using error::SplinterImageError;
}

namespace vossic::tools {
using splinter_image::SplinterImageError;
}
