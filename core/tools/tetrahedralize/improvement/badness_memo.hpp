#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "core/math/vector3.hpp"
#include "core/tools/tetrahedralize/improvement/swap_values.hpp"
#include "core/tools/tetrahedralize/kernel/mesh/mesh.hpp"

namespace vossic::tools::tetrahedralize::improvement::badness_memo {

// The elements' shape badness kept from one sweep to the next while no point
// moves. Each legality repair cycle's split weighs every element, and only a
// few elements change from one cycle to the next. Values
// are filed by element position with the corners they were worked out for, so
// an element rewritten, appended or moved by a compression gets a fresh one;
// the positions they were worked out from are kept too, so a point moved or
// renumbered since forgets them all.
class BadnessMemo {
 public:
  // Called at the start of a sweep in which no point moves: forgets every
  // value when a point's position differs (bit for bit) from the one kept,
  // and keeps the positions of the points added since.
  void refresh(const Mesh& mesh);
  // The shape badness of the element as it stands, bit for bit what
  // swap_values::shape_badness gives; only between refresh and the next
  // move of a point.
  double badness(const Mesh& mesh, ElementIndex element) {
    const swap_values::Corners& corners = mesh.volume_element(element).corners;
    if (element < entries_.size() && same_corners(entries_[element].corners, corners)) return entries_[element].badness;
    const double value = swap_values::shape_badness(mesh, corners);
    // A corner added after the refresh has no kept position to vouch for the value.
    for (const PointIndex c : corners) {
      if (c > positions_.size()) return value;
    }
    if (element >= entries_.size()) entries_.resize(element + 1, Entry{{0, 0, 0, 0}, 0.0});
    entries_[element] = {corners, value};
    return value;
  }

  // A split tried and not taken: the point it weighed and the value of the
  // tetrahedra it would have made. Both follow from the edge, the shell's
  // corners in order and whether the point was optimized, while no point
  // moves; later repair cycles meet the same shell again and again, and
  // a try found here is not taken again.
  struct TriedSplit {
    Vector3 point;
    double value;
  };
  // Key: the edge's two ends, 1 when the point is optimized else 0, then the
  // shell's corners element by element.
  using SplitKey = std::vector<PointIndex>;
  const TriedSplit* tried_split(const SplitKey& key) const {
    const auto found = tried_splits_.find(key);
    return found == tried_splits_.end() ? nullptr : &found->second;
  }
  void note_tried_split(SplitKey key, const TriedSplit& tried) {
    // As for the values: a corner added after the refresh has no kept position.
    for (std::size_t k = 3; k < key.size(); ++k) {
      if (key[k] > positions_.size()) return;
    }
    tried_splits_.emplace(std::move(key), tried);
  }

  // An edge swap weighed and not made: its outcome follows from the edge and
  // the shell's corners in order while no point moves, as a split's does, and
  // late repair cycles weigh the same shells in every sweep.
  // Key: the edge's two ends, then the shell's corners element by element.
  using ShellKey = std::vector<PointIndex>;
  bool refused_shell(const ShellKey& key) const { return refused_shells_.contains(key); }
  void note_refused_shell(const ShellKey& key) {
    for (std::size_t k = 2; k < key.size(); ++k) {
      if (key[k] > positions_.size()) return;
    }
    refused_shells_.insert(key);
  }

 private:
  // Number by number: the array's own comparison is a library call.
  static bool same_corners(const swap_values::Corners& a, const swap_values::Corners& b) {
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
  }

  struct Entry {
    swap_values::Corners corners;
    double badness;
  };
  std::vector<Vector3> positions_;
  std::vector<Entry> entries_;
  std::map<SplitKey, TriedSplit> tried_splits_;
  std::set<ShellKey> refused_shells_;
};

}  // namespace vossic::tools::tetrahedralize::improvement::badness_memo
