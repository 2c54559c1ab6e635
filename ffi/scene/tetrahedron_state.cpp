// Tetrahedron state records and the face queries a host runs on them. The
// queries need no scene: they read only the record the host passes.

#include "ffi/scene/tetrahedron_state.hpp"

#include <cstddef>
#include <optional>
#include <string>

#include "ffi/boundary/checks.hpp"
#include "ffi/boundary/frame.hpp"
#include "ffi/math/vectors.hpp"

// The host lays out this record from the C header, so its layout is fixed at build time. The four
// corners fill bytes 0 to 95, 24 bytes each, and an array of records advances by 120 bytes, so
// record 2 starts at byte 240.
static_assert(sizeof(VossicTetrahedronState) == 120 && alignof(VossicTetrahedronState) == 8);
static_assert(offsetof(VossicTetrahedronState, corners) == 0);
static_assert(offsetof(VossicTetrahedronState, island) == 96);
static_assert(offsetof(VossicTetrahedronState, strain) == 104);
static_assert(offsetof(VossicTetrahedronState, flags) == 112);
// Flags are copied whole between the core and the record, with no translation, so the header's bit
// constants must equal the core's.
static_assert(VOSSIC_TETRAHEDRON_FACE_MASK == vossic::scene::output::kFaceMaskBits);
static_assert(VOSSIC_TETRAHEDRON_NODES_CHANGED == vossic::scene::output::kNodesChangedFlag);

namespace vossic::ffi::scene::tetrahedron_state {

VossicTetrahedronState to_c(const vossic::scene::output::TetrahedronState& state) {
  // The empty braces zero the fields first, so a field added to the record later reads as zero
  // until it is copied here.
  VossicTetrahedronState record{};
  for (std::size_t i = 0; i < 4; ++i) record.corners[i] = math::to_c(state.corners[i]);
  record.island = state.island;
  record.strain = state.strain;
  record.flags = state.flags;
  return record;
}

// The inverse of to_c. It takes the host's values as they are: island, strain and flags are
// neither range-checked nor masked.
vossic::scene::output::TetrahedronState to_core(const VossicTetrahedronState& record) {
  vossic::scene::output::TetrahedronState state;
  for (std::size_t i = 0; i < 4; ++i) state.corners[i] = math::to_core(record.corners[i]);
  state.island = record.island;
  state.strain = record.strain;
  state.flags = record.flags;
  return state;
}

namespace {

using FaceVector = std::optional<Vector3> (vossic::scene::output::TetrahedronState::*)(std::uint32_t) const;

// The shared body of the two face queries: checks "state", "vector", then
// the face number, and writes what `face_vector` computes for that face.
VossicStatus write_face_vector(const VossicTetrahedronState* state, std::uint32_t face,
                               VossicVector3* vector, FaceVector face_vector) noexcept {
  // The outputs of both queries follow one rule: `*vector` is written only when a value exists, so
  // any failure leaves it untouched.
  return boundary::run([&]() -> boundary::Outcome {
    if (auto failure = boundary::check_pointer(state, "state")) return *failure;
    if (auto failure = boundary::check_pointer(vector, "vector")) return *failure;
    // Converts the record to a temporary core state and calls the chosen member function on it.
    // The result is held by value, so it outlives the temporary, which ends with this statement.
    const std::optional<Vector3> value = (to_core(*state).*face_vector)(face);
    // An empty optional is how the core refuses a face number. If face 4 is refused, the message
    // reads "face 4 is not 0 to 3".
    if (!value) {
      return failure::Failure{VOSSIC_STATUS_INDEX_OUT_OF_RANGE,
                              "face " + std::to_string(face) + " is not 0 to 3"};
    }
    *vector = math::to_c(*value);
    return boundary::success();
  });
}

}  // namespace

}  // namespace vossic::ffi::scene::tetrahedron_state

// Differs from the centroid query only in the member function it passes; checks and failures are
// shared.
extern "C" VOSSIC_API VossicStatus vossic_tetrahedron_state_face_normal(const VossicTetrahedronState* state,
                                                                        uint32_t face,
                                                                        VossicVector3* vector) noexcept {
  return vossic::ffi::scene::tetrahedron_state::write_face_vector(
      state, face, vector, &vossic::scene::output::TetrahedronState::face_normal);
}

extern "C" VOSSIC_API VossicStatus vossic_tetrahedron_state_face_centroid(const VossicTetrahedronState* state,
                                                                          uint32_t face,
                                                                          VossicVector3* vector) noexcept {
  return vossic::ffi::scene::tetrahedron_state::write_face_vector(
      state, face, vector, &vossic::scene::output::TetrahedronState::face_centroid);
}
