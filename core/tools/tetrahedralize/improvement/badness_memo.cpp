/*
 * Checks the kept positions as a prefix of the mesh's points, so appended points keep the stored
 * results while a changed or shortened list empties them all.
 */
#include "core/tools/tetrahedralize/improvement/badness_memo.hpp"

#include <cstring>

namespace vossic::tools::tetrahedralize::improvement::badness_memo {

void BadnessMemo::refresh(const Mesh& mesh) {
  bool same = positions_.size() <= mesh.points().size();
  for (std::size_t k = 0; same && k < positions_.size(); ++k) {
    same = std::memcmp(&positions_[k], &mesh.points()[k].position, sizeof(Vector3)) == 0;
  }
  if (!same) {
    positions_.clear();
    entries_.clear();
    tried_splits_.clear();
    refused_shells_.clear();
  }
  // After a clear this copies every point, otherwise only the appended ones.
  for (std::size_t k = positions_.size(); k < mesh.points().size(); ++k) positions_.push_back(mesh.points()[k].position);
}

}  // namespace vossic::tools::tetrahedralize::improvement::badness_memo
