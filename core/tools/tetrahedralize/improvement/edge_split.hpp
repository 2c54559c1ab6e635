#pragma once

#include <expected>
#include <optional>

#include "core/tools/tetrahedralize/improvement/badness_memo.hpp"
#include "core/tools/tetrahedralize/improvement/swap_values.hpp"
#include "core/tools/tetrahedralize/kernel/improvement_goal.hpp"
#include "core/tools/tetrahedralize/kernel/mesh/mesh.hpp"
#include "core/tools/tetrahedralize/kernel/meshing_error.hpp"

namespace vossic::tools::tetrahedralize::improvement::edge_split {

// One sweep over the elements present at the start: a bad (or, for goals
// other than 1 to 3, illegal) element has an inner edge split at a new inner
// point when the shell's summed badness, with a large penalty per illegal
// element, falls. Points of a changed shell are not touched again in the
// sweep, except in the legality repair (goal 4), which splits on beside
// them. Ends by compressing the mesh; code 0 when the flag is found set
// (then without compression). With a memo, the elements' badness at the start
// comes from it where it still holds, and a try it kept is refused at once. With `rows`, receives the element
// rows of the mesh as left when no compression renumbered it (for the edge
// swap that follows), else is emptied.
std::expected<void, VolumeMeshingError> split_edges(Mesh& mesh, ImprovementGoal goal, const CancelFlag& cancel,
                                                    badness_memo::BadnessMemo* memo = nullptr,
                                                    std::optional<swap_values::ElementRows>* rows = nullptr);

}  // namespace vossic::tools::tetrahedralize::improvement::edge_split
