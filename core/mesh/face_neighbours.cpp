/*
 * Finds which tetrahedrons share a face by sorting instead of hashing. Each tetrahedron
 * contributes four records keyed by sorted node indices, sorting brings equal faces together, and
 * each run of equal keys is then either linked, left unlinked or rejected.
 */
#include "core/mesh/face_neighbours.hpp"

#include <algorithm>
#include <compare>

#include "core/mesh/tetrahedron_faces.hpp"

namespace vossic::mesh::face_neighbours {

namespace {

// Member order matters: the defaulted comparison looks at the corners first, which makes records
// of one face adjacent, then breaks ties by tetrahedron and face.
struct FaceRecord {
  std::array<std::uint32_t, 3> sorted_corners;
  std::uint32_t tetrahedron;
  std::uint32_t face;

  auto operator<=>(const FaceRecord&) const = default;
};

}  // namespace

Result<std::vector<FaceNeighbours>> face_neighbours(
    std::span<const std::array<std::uint32_t, 4>> tetrahedrons) {
  std::vector<FaceRecord> records;
  records.reserve(tetrahedrons.size() * 4);
  for (std::size_t t = 0; t < tetrahedrons.size(); ++t) {
    for (std::uint32_t f = 0; f < 4; ++f) {
      auto corners = face_nodes(tetrahedrons[t], f);
      // Drops the winding, since two tetrahedrons may list the same face in different orders.
      std::sort(corners.begin(), corners.end());
      records.push_back({corners, static_cast<std::uint32_t>(t), f});
    }
  }
  // A total order on the whole record, so the pairing never depends on the
  // sort's stability.
  std::sort(records.begin(), records.end());

  // Entries start empty, so faces that are never linked read as boundary.
  std::vector<FaceNeighbours> table(tetrahedrons.size());
  std::size_t run_start = 0;
  while (run_start < records.size()) {
    std::size_t run_end = run_start + 1;
    while (run_end < records.size() &&
           records[run_end].sorted_corners == records[run_start].sorted_corners) {
      ++run_end;
    }
    const std::size_t run = run_end - run_start;
    if (run >= 3) return std::unexpected(ErrorKind::NonManifoldFace);
    if (run == 2) {
      const FaceRecord& a = records[run_start];
      const FaceRecord& b = records[run_start + 1];
      const bool same_tetrahedron = a.tetrahedron == b.tetrahedron;
      // The nodes opposite the shared face are equal when both tetrahedrons
      // have the same four nodes.
      const bool same_nodes = tetrahedrons[a.tetrahedron][a.face] == tetrahedrons[b.tetrahedron][b.face];
      if (!same_tetrahedron && !same_nodes) {
        // For {0, 1, 2, 3} and {1, 2, 3, 4}, nodes 1, 2, 3 are face 0 of the first and face 3 of
        // the second, so both entries are written.
        table[a.tetrahedron][a.face] = TetrahedronIndex(b.tetrahedron);
        table[b.tetrahedron][b.face] = TetrahedronIndex(a.tetrahedron);
      }
    }
    run_start = run_end;
  }
  return table;
}

}  // namespace vossic::mesh::face_neighbours
