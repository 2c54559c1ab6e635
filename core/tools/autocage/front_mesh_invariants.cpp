/*
 * Checks a front mesh by rebuilding from its records what the redundant structures should contain,
 * and comparing. The live lists are checked first because the later checks walk them; then come
 * edges against faces, vertices against both, and the two public grids cell by cell. The first
 * mismatch ends the check and is returned as text. Only public members are read, so the journal
 * and the circumsphere index are not compared.
 */
#include "core/tools/autocage/front_mesh_invariants.hpp"

#include <algorithm>
#include <functional>

namespace vossic::tools::autocage {
namespace {

// Takes a copy, so the mesh's own list keeps its order. Comparing sorted copies ignores order but
// still notices a duplicate.
std::vector<std::size_t> sorted(std::vector<std::size_t> list) {
  std::sort(list.begin(), list.end());
  return list;
}

// Whether the face's corner cycle runs from → to.
bool runs(const FrontFace& face, std::size_t from, std::size_t to) {
  // The cycle wraps around: corners (5, 8, 2) run 5→8, 8→2 and 2→5, but not 8→5.
  for (int i = 0; i < 3; ++i) {
    if (face.corners[i] == from && face.corners[(i + 1) % 3] == to) return true;
  }
  return false;
}

template <typename Record>
std::vector<std::size_t> live_of(const std::vector<Record>& records) {
  std::vector<std::size_t> live;
  // Indices come out ascending, which is creation order because records are only appended.
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (!records[i].deleted) live.push_back(i);
  }
  return live;
}

// Compares every cell of a grid with what the live records' boxes put there.
std::optional<std::string> check_grid(const UniformGrid& grid, const std::vector<std::size_t>& live,
                                      const std::function<AxisAlignedBoundingBox(std::size_t)>& box_of,
                                      const char* name) {
  const std::size_t nx = grid.cells_on(0), ny = grid.cells_on(1), nz = grid.cells_on(2);
  // Flattens a cell's place into one index. In a 2 × 3 × 4 grid, cell (1, 2, 3) becomes (1·3 +
  // 2)·4 + 3 = 23, the last of 24.
  const auto number = [&](std::size_t i, std::size_t j, std::size_t k) { return (i * ny + j) * nz + k; };
  std::vector<std::vector<std::size_t>> expected(nx * ny * nz);
  for (std::size_t r : live) {
    const CellBlock b = grid.cells_overlapping(box_of(r));
    // The block's last cell is included on each axis, so a point's box still fills one cell.
    for (std::size_t i = b.first[0]; i <= b.last[0]; ++i)
      for (std::size_t j = b.first[1]; j <= b.last[1]; ++j)
        for (std::size_t k = b.first[2]; k <= b.last[2]; ++k) expected[number(i, j, k)].push_back(r);
  }
  for (std::size_t i = 0; i < nx; ++i)
    for (std::size_t j = 0; j < ny; ++j)
      for (std::size_t k = 0; k < nz; ++k) {
        const auto cell = grid.cell(i, j, k);
        // The order within a cell depends on past insertions and removals, so only the contents
        // are compared. A stale entry, a lost one and a doubled one all show up here.
        if (sorted({cell.begin(), cell.end()}) != sorted(expected[number(i, j, k)]))
          return std::string(name) + " cell (" + std::to_string(i) + ", " + std::to_string(j) + ", " +
                 std::to_string(k) + ") differs from the live records";
      }
  return std::nullopt;
}

std::optional<std::string> check_edges(const FrontMesh& mesh) {
  for (std::size_t e : mesh.live_edges) {
    const FrontEdge& edge = mesh.edges[e];
    const std::string name = "edge " + std::to_string(e);
    // Also guarantees that the faces[0] read below exists.
    if (edge.faces.empty() || edge.faces.size() > 2) return name + " has " + std::to_string(edge.faces.size()) + " faces";
    for (std::size_t f : edge.faces) {
      // The range is tested first, so a bad index is reported instead of being read.
      if (f >= mesh.faces.size() || mesh.faces[f].deleted) return name + " names a deleted face";
      const auto& fe = mesh.faces[f].edges;
      if (std::find(fe.begin(), fe.end(), e) == fe.end()) return name + " names a face that does not name it";
    }
    if (mesh.vertices[edge.start].deleted || mesh.vertices[edge.end].deleted) return name + " ends at a deleted vertex";
    if (!runs(mesh.faces[edge.faces[0]], edge.start, edge.end)) return name + " does not run along its first face";
    // Neighbouring faces with matching orientation pass their common edge in opposite directions.
    // An edge 5→8 needs 5→8 in its first face and 8→5 in its second; delete_face swaps the ends to
    // keep this.
    if (edge.faces.size() == 2 && !runs(mesh.faces[edge.faces[1]], edge.end, edge.start))
      return name + " does not run against its second face";
  }
  return std::nullopt;
}

using Incidence = std::vector<std::pair<std::size_t, std::size_t>>;  // (vertex, record)

Incidence sorted(Incidence list) {
  std::sort(list.begin(), list.end());
  return list;
}

// Collects (vertex, record) pairs from both sides, the vertices' own lists and the live faces and
// edges, and compares them as a whole.
std::optional<std::string> check_vertices(const FrontMesh& mesh) {
  Incidence expected_faces, expected_edges, faces, edges;
  for (std::size_t f : mesh.live_faces) {
    for (std::size_t c : mesh.faces[f].corners) expected_faces.emplace_back(c, f);
    for (std::size_t e : mesh.faces[f].edges) {
      if (mesh.edges[e].deleted) return "face " + std::to_string(f) + " names a deleted edge";
      const auto& ef = mesh.edges[e].faces;
      // The counterpart of the test in check_edges: together they make faces and edges name each
      // other both ways.
      if (std::find(ef.begin(), ef.end(), f) == ef.end()) return "face " + std::to_string(f) + " is not on its edge";
    }
  }
  for (std::size_t e : mesh.live_edges) {
    expected_edges.emplace_back(mesh.edges[e].start, e);
    expected_edges.emplace_back(mesh.edges[e].end, e);
  }
  // Deleted vertices are visited too. check_edges has already ruled out live edges ending at them,
  // so an edge left in such a vertex's list has no matching pair and is reported.
  for (std::size_t v = 0; v < mesh.vertices.size(); ++v) {
    const FrontVertex& vertex = mesh.vertices[v];
    for (std::size_t f : vertex.faces) faces.emplace_back(v, f);
    for (std::size_t e : vertex.edges) edges.emplace_back(v, e);
    // A vertex fresh from add_vertex is in this state until its first edge, so the check belongs
    // after a whole face has been added.
    if (!vertex.deleted && vertex.edges.empty()) return "vertex " + std::to_string(v) + " is live without edges";
    if (!vertex.deleted && mesh.live_vertices[vertex.live_index] != v)
      return "vertex " + std::to_string(v) + " has a wrong live_index";
  }
  if (sorted(faces) != sorted(expected_faces)) return "the vertices' face lists differ from the live faces naming them";
  if (sorted(edges) != sorted(expected_edges)) return "the vertices' edge lists differ from the live edges ending there";
  return std::nullopt;
}

}  // namespace

std::optional<std::string> check_invariants(const FrontMesh& mesh) {
  // Compared unsorted, since creation order is part of this rule; the other two lists are
  // reordered by removals and get sorted first.
  if (mesh.live_vertices != live_of(mesh.vertices)) return "live_vertices is not the live vertices in creation order";
  if (sorted(mesh.live_edges) != live_of(mesh.edges)) return "live_edges is not the live edges, each once";
  if (sorted(mesh.live_faces) != live_of(mesh.faces)) return "live_faces is not the live faces, each once";
  if (auto broken = check_edges(mesh)) return broken;
  if (auto broken = check_vertices(mesh)) return broken;
  if (auto broken = check_grid(mesh.vertex_grid, mesh.live_vertices,
                               [&](std::size_t v) { return AxisAlignedBoundingBox::point(mesh.vertices[v].position); },
                               "vertex grid"))
    return broken;
  // Boxes are computed from the present corner positions, so a face left in its old cells after a
  // vertex moved is found.
  return check_grid(mesh.face_grid, mesh.live_faces,
                    [&](std::size_t f) { return box_of(mesh.face_corners(f)); },
                    "face grid");
}

}  // namespace vossic::tools::autocage
