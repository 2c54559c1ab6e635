#include <span>

#include "core/tools/autocage/cage_growth.hpp"

namespace vossic::tools::autocage {
namespace {

// The vertices in list order through the map, and the faces in list order
// with their corners renumbered to places in that list. positions: one per
// vertex record.
triangle_mesh::TriangleMesh mesh_of(const FrontMesh& front, std::span<const std::size_t> live_vertices,
                                    std::span<const std::size_t> live_faces, std::span<const Vector3> positions,
                                    const CageGrowth::PositionMap& map) {
  triangle_mesh::TriangleMesh mesh;
  std::vector<std::uint32_t> place(front.vertices.size(), 0);
  mesh.positions.reserve(live_vertices.size());
  for (std::size_t v : live_vertices) {
    place[v] = static_cast<std::uint32_t>(mesh.positions.size());
    mesh.positions.push_back(map(positions[v]));
  }
  mesh.triangles.reserve(live_faces.size());
  for (std::size_t f : live_faces) {
    const std::array<std::size_t, 3>& c = front.faces[f].corners;
    mesh.triangles.push_back({place[c[0]], place[c[1]], place[c[2]]});
  }
  return mesh;
}

}  // namespace

triangle_mesh::TriangleMesh CageGrowth::cage(const PositionMap& map, bool at_mark) const {
  std::vector<Vector3> positions;
  positions.reserve(front.vertices.size());
  for (const FrontVertex& vertex : front.vertices) positions.push_back(vertex.position);
  if (!at_mark) return mesh_of(front, front.live_vertices, front.live_faces, positions, map);
  // The journal holds each moved vertex's first position since the mark.
  for (const FrontMesh::JournalEntry& entry : front.journal()) positions[entry.vertex] = entry.position;
  const FrontMesh::LiveLists lists = front.live_lists_at_mark();
  return mesh_of(front, lists.vertices, lists.faces, positions, map);
}

}  // namespace vossic::tools::autocage
