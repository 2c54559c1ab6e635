#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

#include "core/math/vector3.hpp"

namespace vossic::tools::tetrahedralize::volume_meshing {

// The byte a meshing stage polls; non-zero means stop. Read with relaxed
// loads: nothing else is published through it.
using CancelFlag = std::atomic<std::uint8_t>;

inline bool is_cancelled(const CancelFlag& flag) { return flag.load(std::memory_order_relaxed) != 0; }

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
  // Code 7 with the text kBoundaryLost and a corner of the first surface
  // triangle the finished mesh does not have as a boundary face.
  static VolumeMeshingError boundary_lost(const Vector3& place);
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
  // Code 3: a point of the open front; code 7 for a lost boundary: a corner of
  // the lost triangle; in meshing space. The origin otherwise.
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

// The text of code 7 when the surface lies beyond what the single-precision
// mesh size boxes hold.
inline constexpr const char* kBeyondSizeRange =
    "the surface lies beyond the single-precision range of the mesh size boxes";

// The text of code 7 when the finished mesh's boundary is not the surface.
inline constexpr const char* kBoundaryLost = "the finished mesh's boundary is not the surface";

inline VolumeMeshingError VolumeMeshingError::boundary_lost(const Vector3& place) {
  VolumeMeshingError e = internal(kBoundaryLost);
  e.place_ = place;
  return e;
}

}  // namespace vossic::tools::tetrahedralize::volume_meshing

namespace vossic::tools::tetrahedralize {
using volume_meshing::CancelFlag;
using volume_meshing::VolumeMeshingError;
using volume_meshing::VolumeMeshingErrorCode;
}  // namespace vossic::tools::tetrahedralize
