/*
 * Marks the corners of the domain's open elements in a table indexed by point number, then flags
 * each element of the domain that has a marked corner.
 */
#include "core/tools/tetrahedralize/repairs/problem_removal.hpp"

#include <algorithm>
#include <vector>

namespace vossic::tools::tetrahedralize::problem_removal {

void remove_problem_elements(Mesh& mesh, std::uint32_t domain) {
  mesh.find_open_elements(domain);
  std::vector<std::uint8_t> marked(mesh.points().size() + 1, 0);
  for (const OpenElement& open : mesh.open_elements()) {
    if (open.domain != domain) continue;
    for (const PointIndex c : open.corners) marked.at(c) = 1;
  }
  for (std::size_t e = 0; e < mesh.volume_elements().size(); ++e) {
    VolumeElement& element = mesh.volume_element(e);
    if (element.domain != domain) continue;
    if (std::any_of(element.corners.begin(), element.corners.end(), [&](PointIndex c) { return marked.at(c) != 0; })) {
      element.deleted = true;
    }
  }
  // Runs after the loop, since compressing while elements are still visited by index could shift
  // them.
  mesh.compress();
}

}  // namespace vossic::tools::tetrahedralize::problem_removal
