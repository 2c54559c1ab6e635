#pragma once

#include <cstdint>

namespace vossic::scene::output {

// One tetrahedron that fracture changed during the last step.
struct FaceEvent {
  std::uint32_t tetrahedron = 0;  // local index of the tetrahedron in its object
  std::uint8_t faces = 0;         // its exposed faces at the end of the step: bit f for face f

  constexpr bool operator==(const FaceEvent&) const = default;
};

}  // namespace vossic::scene::output
