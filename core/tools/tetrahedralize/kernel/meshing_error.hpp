#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <utility>

#include "core/math/vector3.hpp"
#include "core/parallel/cancel_flag.hpp"

namespace vossic::tools::tetrahedralize::volume_meshing {

using parallel::CancelFlag;
using parallel::is_cancelled;

// Why the staged meshing of a closed surface stopped. The codes are fixed:
// the tool maps them onto its own errors.
enum class VolumeMeshingErrorCode : std::uint8_t {
  Cancelled = 0,               // the cancellation flag was found set
  SurfaceOverlaps = 1,         // the surface intersects itself
  InconsistentSurface = 2,     // the surface is not closed and consistent for a domain
  OpenElementsRemain = 3,      // a domain stayed open after its last front pass
  TriangleOutOfRange = 4,      // a triangle names a missing point (with its position)
  NonPositiveEdgeLength = 5,   // the wanted edge length is not positive
  TooManyElements = 6,         // the expected element count exceeds 32 bits
  Internal = 7,                // a stage observed an impossible state (with its text)
  BeyondSizeRange = 8,         // the surface lies beyond the range of the mesh size boxes
  BoundaryLost = 9,            // the finished mesh's boundary is not the surface (with a corner)
};

// A code with its payload: the triangle position for code 4, the stage's
// fixed text for code 7.
class VolumeMeshingError {
 public:
  constexpr VolumeMeshingError(VolumeMeshingErrorCode code) : code_(code) {}  // NOLINT: implicit on purpose

  static VolumeMeshingError triangle_out_of_range(std::uint32_t position) {
    VolumeMeshingError e(VolumeMeshingErrorCode::TriangleOutOfRange);
    e.position_ = position;
    return e;
  }
  // Code 1 with the first triangle that crosses another.
  static VolumeMeshingError surface_overlaps(std::uint32_t position) {
    VolumeMeshingError e(VolumeMeshingErrorCode::SurfaceOverlaps);
    e.position_ = position;
    return e;
  }
  // Code 3 with a corner of a face the front left open.
  static VolumeMeshingError open_elements_remain(const Vector3& place) {
    VolumeMeshingError e(VolumeMeshingErrorCode::OpenElementsRemain);
    e.place_ = place;
    return e;
  }
  // Code 9 with a corner of the first surface triangle the finished mesh
  // does not have as a boundary face.
  static VolumeMeshingError boundary_lost(const Vector3& place) {
    VolumeMeshingError e(VolumeMeshingErrorCode::BoundaryLost);
    e.place_ = place;
    return e;
  }
  static VolumeMeshingError internal(std::string text) {
    VolumeMeshingError e(VolumeMeshingErrorCode::Internal);
    e.text_ = std::move(text);
    return e;
  }

  VolumeMeshingErrorCode code() const { return code_; }
  std::uint8_t code_number() const { return static_cast<std::uint8_t>(code_); }
  // Code 4: the position of the first triangle with a missing point; code 1:
  // of the first triangle that crosses another; 0 otherwise.
  std::uint32_t position() const { return position_; }
  // Code 3: a point of the open front; code 9: a corner of the lost
  // triangle; in meshing space. The origin otherwise.
  const Vector3& place() const { return place_; }
  // Code 7: the text of the stage that failed; empty otherwise.
  const std::string& text() const { return text_; }

  bool operator==(const VolumeMeshingError&) const = default;

 private:
  VolumeMeshingErrorCode code_;
  std::uint32_t position_ = 0;
  Vector3 place_{};
  std::string text_;
};

// The cancellation check between passes, as an error the stages pass up.
inline std::expected<void, VolumeMeshingError> cancel_point(const CancelFlag& flag) {
  if (is_cancelled(flag)) return std::unexpected(VolumeMeshingErrorCode::Cancelled);
  return {};
}

}  // namespace vossic::tools::tetrahedralize::volume_meshing

namespace vossic::tools::tetrahedralize {
using volume_meshing::CancelFlag;
using volume_meshing::VolumeMeshingError;
using volume_meshing::VolumeMeshingErrorCode;
}  // namespace vossic::tools::tetrahedralize
