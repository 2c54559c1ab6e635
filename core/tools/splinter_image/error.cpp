/*
 * Maps the splinter image errors to fixed messages; the views refer to string literals, so they
 * stay valid for the whole run.
 */
#include "core/tools/splinter_image/error.hpp"

namespace vossic::tools::splinter_image::error {

std::string_view display(SplinterImageError error) {
  switch (error) {
    case SplinterImageError::NoPixels: return "image has no pixels";
    case SplinterImageError::PixelCountMismatch: return "pixel count differs from width times height";
    case SplinterImageError::NonFiniteValue: return "non-finite value";
    case SplinterImageError::EmptyLayer: return "empty layer";
    case SplinterImageError::NoClosedCell: return "no closed cell";
    case SplinterImageError::EndlessCycle: return "endless cycle";
    case SplinterImageError::EdgeFaceAlreadySet: return "edge face already set";
  }
  // Reached only by a value that matches no enumerator, such as 7 cast to the enum.
  return "unknown splinter image error";
}

}  // namespace vossic::tools::splinter_image::error
