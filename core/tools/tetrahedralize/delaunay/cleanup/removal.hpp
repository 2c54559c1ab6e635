#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

#include "core/tools/tetrahedralize/delaunay/insertion.hpp"

// The list edits the cleanup operations share.
namespace vossic::tools::tetrahedralize::delaunay::cleanup {

// The three point numbers sorted ascending: the key of a face either way round.
inline std::array<PointIndex, 3> sorted_face(std::array<PointIndex, 3> face) {
  std::sort(face.begin(), face.end());
  return face;
}

// Moves the last tetrahedron into the gap and shortens the list.
inline void remove_at(std::vector<insertion::Tetrahedron>& tetrahedra, std::size_t index) {
  tetrahedra[index] = tetrahedra.back();
  tetrahedra.pop_back();
}

// Removes, from the last to the first, every tetrahedron with a marked corner.
inline void remove_marked(std::vector<insertion::Tetrahedron>& tetrahedra, const std::vector<bool>& marked) {
  for (std::size_t i = tetrahedra.size(); i-- > 0;) {
    const auto& t = tetrahedra[i];
    if (std::any_of(t.begin(), t.end(), [&](PointIndex p) { return marked[p]; })) remove_at(tetrahedra, i);
  }
}

}  // namespace vossic::tools::tetrahedralize::delaunay::cleanup
