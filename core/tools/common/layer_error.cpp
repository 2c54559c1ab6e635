/*
 * Builds the readable message for a layer error, choosing the text by kind and inserting the face
 * or vertex index where the kind carries one.
 */
#include "core/tools/common/layer_error.hpp"

namespace vossic::tools::layer_error {

namespace {

// Adds no spacing of its own, so both text pieces must bring their spaces: "vertex ", 7 and " has
// multiple boundaries" give "vertex 7 has multiple boundaries".
std::string with_index(const char* before, std::uint32_t index, const char* after) {
  std::string text(before);
  text.append(std::to_string(index)).append(after);
  return text;
}

}  // namespace

std::string to_string(const LayerError& error) {
  switch (error.kind()) {
    case LayerErrorKind::NonPositiveThickness: return "thickness is not positive";
    case LayerErrorKind::MeshesNotIsomorphic:
      return "input meshes are not isomorphic, or their vertices do not correspond index-for-index";
    case LayerErrorKind::UnknownVertex: return with_index("face ", error.index(), " refers to unknown vertex");
    case LayerErrorKind::DuplicateVertex: return with_index("face ", error.index(), " has duplicate vertex");
    case LayerErrorKind::MultipleBoundaries:
      return with_index("vertex ", error.index(), " has multiple boundaries");
    case LayerErrorKind::DegenerateFace: return with_index("face ", error.index(), " is degenerate");
    case LayerErrorKind::NullVertexNormal:
      return with_index("angle-weighted average normal at vertex ", error.index(), " is null");
    case LayerErrorKind::NonFiniteValue: return "non-finite value";
  }
  // Reached only when the kind holds a value outside the enumerators, as every named one returns
  // above.
  return "unknown layer error";
}

}  // namespace vossic::tools::layer_error
