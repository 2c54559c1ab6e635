#pragma once

#include <cstdint>
#include <string>

namespace vossic::tools::layer_error {

// The variants of a layer error, in declaration order (the C interface maps
// each onto its own status). The middle five name a face or a vertex of the
// input.
enum class LayerErrorKind : std::uint8_t {
  NonPositiveThickness,
  MeshesNotIsomorphic,
  UnknownVertex,       // face
  DuplicateVertex,     // face
  MultipleBoundaries,  // vertex
  DegenerateFace,      // face
  NullVertexNormal,    // vertex
  // A position that is not finite, in the input or in the offset result:
  // a layer with infinite or NaN corners is no mesh a host could use.
  NonFiniteValue,
};

// Why extrusion or layer spanning failed: a small copyable value.
class LayerError {
 public:
  constexpr LayerError(LayerErrorKind kind, std::uint32_t index = 0) : kind_(kind), index_(index) {}  // NOLINT

  static constexpr LayerError unknown_vertex(std::uint32_t face) { return {LayerErrorKind::UnknownVertex, face}; }
  static constexpr LayerError duplicate_vertex(std::uint32_t face) { return {LayerErrorKind::DuplicateVertex, face}; }
  static constexpr LayerError multiple_boundaries(std::uint32_t vertex) {
    return {LayerErrorKind::MultipleBoundaries, vertex};
  }
  static constexpr LayerError degenerate_face(std::uint32_t face) { return {LayerErrorKind::DegenerateFace, face}; }
  static constexpr LayerError null_vertex_normal(std::uint32_t vertex) {
    return {LayerErrorKind::NullVertexNormal, vertex};
  }

  constexpr LayerErrorKind kind() const { return kind_; }
  // The face or vertex the variant names; 0 for the variants that name none.
  constexpr std::uint32_t index() const { return index_; }
  // Whether the variant names a face or a vertex (its index is meaningful).
  constexpr bool carries_index() const {
    return kind_ != LayerErrorKind::NonPositiveThickness && kind_ != LayerErrorKind::MeshesNotIsomorphic &&
           kind_ != LayerErrorKind::NonFiniteValue;
  }

  constexpr bool operator==(const LayerError&) const = default;

 private:
  LayerErrorKind kind_;
  std::uint32_t index_;
};

// The fixed message with the index filled in, e.g. "face 12 is degenerate".
std::string to_string(const LayerError& error);

}  // namespace vossic::tools::layer_error

namespace vossic::tools {
using layer_error::LayerError;
using layer_error::LayerErrorKind;
}  // namespace vossic::tools
