#include "core/error/internal_fault.hpp"
#include "core/tools/autocage/engine.hpp"

namespace vossic::tools::autocage {

triangle_mesh::TriangleMesh Engine::cage(const PositionMap& map, bool at_mark) const {
  triangle_mesh::TriangleMesh mesh;
  mesh.positions.reserve(front.live_vertices.size());
  for (std::size_t v : front.live_vertices) mesh.positions.push_back(map(front.vertices[v].position));
  if (at_mark) {
    // The journal holds what moved since the mark; records have not changed
    // since, so every journalled vertex is still live.
    error::ensure(front.revision() == front.marked_revision(), "the front changed since its mark");
    for (const FrontMesh::JournalEntry& entry : front.journal()) {
      mesh.positions[front.vertices[entry.vertex].live_index] = map(entry.position);
    }
  }
  mesh.triangles.reserve(front.live_faces.size());
  for (std::size_t f : front.live_faces) {
    const std::array<std::size_t, 3>& c = front.faces[f].corners;
    mesh.triangles.push_back({static_cast<std::uint32_t>(front.vertices[c[0]].live_index),
                              static_cast<std::uint32_t>(front.vertices[c[1]].live_index),
                              static_cast<std::uint32_t>(front.vertices[c[2]].live_index)});
  }
  return mesh;
}

}  // namespace vossic::tools::autocage
