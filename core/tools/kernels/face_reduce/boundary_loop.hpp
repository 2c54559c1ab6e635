#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/tools/common/splinter_face.hpp"

namespace vossic::tools::face_reduce {

// The edges of a group of triangles used exactly once, chained into one closed
// loop of vertex indices starting at the first such edge. None when the
// boundary is empty, breaks off, or forms more than one loop.
std::optional<std::vector<std::uint32_t>> boundary_loop(std::span<const splinters::SplinterFace* const> triangles);

}  // namespace vossic::tools::face_reduce
