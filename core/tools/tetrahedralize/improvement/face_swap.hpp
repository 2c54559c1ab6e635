#pragma once

#include <expected>
#include <optional>

#include "core/tools/tetrahedralize/improvement/badness_memo.hpp"
#include "core/tools/tetrahedralize/improvement/swap_values.hpp"
#include "core/tools/tetrahedralize/kernel/improvement_goal.hpp"
#include "core/tools/tetrahedralize/kernel/mesh/mesh.hpp"
#include "core/tools/tetrahedralize/kernel/meshing_error.hpp"

namespace vossic::tools::tetrahedralize::improvement::face_swap {

// One sweep over the elements present at the start: two elements sharing an
// inner face become three around the edge joining their far corners when
// that lowers the badness, or when that edge is a boundary edge and the new
// elements stay reasonable. Surface faces are never swapped. Deletes
// nothing and does not compress. Polls the flag per element.
std::expected<void, VolumeMeshingError> swap_faces(Mesh& mesh, ImprovementGoal goal, const CancelFlag& cancel);
// The same, starting from the given element rows when there are some (they
// must be those a fresh build would file on this mesh); they are used up.
// With a memo (refreshed since the last move of a point), the badness of the
// elements as they stand comes from it.
std::expected<void, VolumeMeshingError> swap_faces(Mesh& mesh, ImprovementGoal goal, const CancelFlag& cancel,
                                                   std::optional<swap_values::ElementRows>& rows,
                                                   badness_memo::BadnessMemo* memo = nullptr);

}  // namespace vossic::tools::tetrahedralize::improvement::face_swap
