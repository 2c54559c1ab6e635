#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "core/tools/tetrahedralize/containers/point_rows.hpp"
#include "core/tools/tetrahedralize/mesh.hpp"

namespace vossic::tools::tetrahedralize::improvement::face_swap {

// The live elements at each point, in element order, in one flat array; an
// element written during the sweep joins the rows of its corners in a short
// list after their flat part. A face swap sweep makes none to a few tens of
// swaps, while a table with a vector per point cost an allocation per point
// at every sweep (a third of the sweep's instructions on a mesh of 18k
// elements, where the legality repair runs it dozens of times).
class ElementRows {
 public:
  explicit ElementRows(const Mesh& mesh) : rows_(mesh.points.size()) {
    for (const VolumeElement& element : mesh.volume_elements) {
      if (element.deleted) continue;
      for (const PointIndex corner : element.corners) {
        mesh.point(corner);  // a number out of range is an internal fault
        rows_.count(corner);
      }
    }
    rows_.place();
    for (std::size_t e = 0; e < mesh.volume_elements.size(); ++e) {
      const VolumeElement& element = mesh.volume_elements[e];
      if (element.deleted) continue;
      for (const PointIndex corner : element.corners) rows_.file(corner, static_cast<ElementIndex>(e));
    }
  }

  // Files an element at the corners it was just given.
  void record(const Mesh& mesh, ElementIndex element) {
    for (const PointIndex corner : mesh.volume_elements[element].corners) written_[corner].push_back(element);
  }

  // The elements filed at the start, then those written since; entries of
  // elements rewritten since may no longer hold the point.
  std::span<const ElementIndex> first_part(PointIndex point) const { return rows_.row(point); }
  std::span<const ElementIndex> written_part(PointIndex point) const {
    if (written_.empty()) return {};
    const auto found = written_.find(point);
    return found == written_.end() ? std::span<const ElementIndex>{} : std::span<const ElementIndex>(found->second);
  }

 private:
  containers::PointRows rows_;
  std::map<PointIndex, std::vector<ElementIndex>> written_;
};

}  // namespace vossic::tools::tetrahedralize::improvement::face_swap
