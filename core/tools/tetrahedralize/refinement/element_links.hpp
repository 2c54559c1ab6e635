#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "core/tools/tetrahedralize/kernel/elements.hpp"

namespace vossic::tools::tetrahedralize::refinement {

// Per volume element, the element across each face (face f opposite corner
// f), kept up to date while a pass replaces elements.
class ElementLinks {
 public:
  static constexpr ElementIndex kNone = std::numeric_limits<ElementIndex>::max();

  // Links the elements that are not deleted; a face held by one element
  // only (or by more than two) links to none.
  explicit ElementLinks(std::span<const VolumeElement> elements);

  ElementIndex across(ElementIndex element, int face) const { return links_[element][face]; }
  // Appends the links of a new element, all to none.
  void add_element() { links_.push_back({kNone, kNone, kNone, kNone}); }
  void link(ElementIndex element, int face, ElementIndex other) { links_[element][face] = other; }
  // Points the face of `element` that links to `from` at `to` instead.
  void relink(ElementIndex element, ElementIndex from, ElementIndex to);

 private:
  std::vector<std::array<ElementIndex, 4>> links_;
};

}  // namespace vossic::tools::tetrahedralize::refinement
