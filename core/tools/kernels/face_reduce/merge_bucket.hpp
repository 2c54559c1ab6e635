#pragma once

#include <optional>
#include <span>
#include <vector>

#include "core/math/vector3.hpp"
#include "core/tools/common/splinter_face.hpp"

namespace vossic::tools::face_reduce {

// Merges the triangles of one source polygon (one tag group of a piece) into
// the polygon of their single boundary loop, drops the made-on-an-edge or cap
// corners that lie on straight stretches of it, and re-triangulates it by ear
// clipping. Each new corner copies the first corner the group had at its
// vertex; the new faces carry the first face's tag. None when the group is
// not all triangles, its boundary is not one loop of at least four vertices,
// or ear clipping fails. positions: the welded positions the corners name.
std::optional<std::vector<splinters::SplinterFace>> merge_bucket(std::span<const splinters::SplinterFace* const> group,
                                                                 std::span<const Vector3> positions);

}  // namespace vossic::tools::face_reduce
