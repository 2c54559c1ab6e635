/*
 * Works out which element lies across each tetrahedron face by listing the faces under their
 * sorted corners, so that the two sides of a shared face end up next to each other after one sort.
 */
#include "core/tools/tetrahedralize/refinement/element_links.hpp"

#include <algorithm>

#include "core/tools/tetrahedralize/kernel/mesh/smallest_corner_rows.hpp"

namespace vossic::tools::tetrahedralize::refinement {
namespace {

struct FaceRecord {
  std::array<PointIndex, 3> corners;
  ElementIndex element;
  int face;

  // A total order, so that the pairing never depends on the sort.
  auto operator<=>(const FaceRecord&) const = default;
};

}  // namespace

ElementLinks::ElementLinks(std::span<const VolumeElement> elements) : links_(elements.size()) {
  std::vector<FaceRecord> records;
  records.reserve(4 * elements.size());
  for (std::size_t e = 0; e < elements.size(); ++e) {
    links_[e] = {kNone, kNone, kNone, kNone};
    // A deleted element keeps its slot, so indices still match the mesh's list, but its neighbours
    // get kNone on that side.
    if (elements[e].deleted) continue;
    const auto& c = elements[e].corners;
    for (int f = 0; f < 4; ++f) {
      const auto& face = mesh::elements::kFaces[f];
      records.push_back({mesh::sorted_triangle({c[face[0]], c[face[1]], c[face[2]]}), static_cast<ElementIndex>(e), f});
    }
  }
  std::sort(records.begin(), records.end());
  for (std::size_t k = 0; k < records.size();) {
    std::size_t end = k + 1;
    while (end < records.size() && records[end].corners == records[k].corners) ++end;
    // A run of one (an outer face) or of three or more stays kNone on every side.
    if (end - k == 2) {
      links_[records[k].element][records[k].face] = records[k + 1].element;
      links_[records[k + 1].element][records[k + 1].face] = records[k].element;
    }
    k = end;
  }
}

// Changes one side only, and only the first match; the caller sets the links of `to` itself.
void ElementLinks::relink(ElementIndex element, ElementIndex from, ElementIndex to) {
  for (ElementIndex& other : links_[element]) {
    if (other == from) {
      other = to;
      return;
    }
  }
}

}  // namespace vossic::tools::tetrahedralize::refinement
