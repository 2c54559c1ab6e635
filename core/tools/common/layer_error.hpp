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
  // The variants that name no face or vertex.
  constexpr LayerError(LayerErrorKind kind) : kind_(kind) {}  // NOLINT: implicit on purpose

  static constexpr LayerError unknown_vertex(std::uint32_t face) {
    return LayerError(LayerErrorKind::UnknownVertex, face);
  }
  static constexpr LayerError duplicate_vertex(std::uint32_t face) {
    return LayerError(LayerErrorKind::DuplicateVertex, face);
  }
  static constexpr LayerError multiple_boundaries(std::uint32_t vertex) {
    return LayerError(LayerErrorKind::MultipleBoundaries, vertex);
  }
  static constexpr LayerError degenerate_face(std::uint32_t face) {
    return LayerError(LayerErrorKind::DegenerateFace, face);
  }
  static constexpr LayerError null_vertex_normal(std::uint32_t vertex) {
    return LayerError(LayerErrorKind::NullVertexNormal, vertex);
  }

  constexpr LayerErrorKind kind() const { return kind_; }
  // The face or vertex the variant names; 0 for the variants that name none.
  constexpr std::uint32_t index() const { return index_; }

  constexpr bool operator==(const LayerError&) const = default;

 private:
  constexpr LayerError(LayerErrorKind kind, std::uint32_t index) : kind_(kind), index_(index) {}

  LayerErrorKind kind_;
  std::uint32_t index_ = 0;
};

// The fixed message with the index filled in, e.g. "face 12 is degenerate".
std::string to_string(const LayerError& error);

}  // namespace vossic::tools::layer_error

namespace vossic::tools {
using layer_error::LayerError;
using layer_error::LayerErrorKind;
}  // namespace vossic::tools
