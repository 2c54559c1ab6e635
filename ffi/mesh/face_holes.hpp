#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ffi/failure/failure.hpp"
#include "vossic.h"

namespace vossic::ffi::mesh {

// Copies the host's face holes ("holes") as (face, first corner, corner
// count) triples; the operation that receives them checks their ranges.
failure::Checked<std::vector<std::array<std::uint32_t, 3>>> read_face_holes(
    const VossicFaceHole* holes, std::size_t count);

}  // namespace vossic::ffi::mesh
