/*
 * Builds the closed surface of a cavity. Boundary faces are parted into those shared with kept
 * tetrahedra and those on the original surface; the latter are grouped into flat pieces, turned
 * into loops and triangulated afresh. The triangulation may put new points on the loops' edges,
 * which kept faces and tetrahedra also use. Those points are therefore first added to the mesh and
 * then used to split every list holding such an edge, before the new triangles join the result.
 */
#include "core/tools/tetrahedralize/density_regions/cavity_surface.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <set>

#include "core/tools/kernels/triangulate/triangulate.hpp"

namespace vossic::tools::tetrahedralize::density_regions::cavity_surface {
namespace {

using cage_meshing::TetrahedralizeError;
using Edge = std::pair<std::uint32_t, std::uint32_t>;

Triangle sorted(Triangle t) {
  std::sort(t.begin(), t.end());
  return t;
}

Edge undirected(std::uint32_t a, std::uint32_t b) { return {std::min(a, b), std::max(a, b)}; }

// One polygon per piece (outline, then holes) over local vertices.
struct TriangulatorInput {
  PolygonMesh surface;
  std::vector<triangulate::FaceHole> holes;
  std::vector<std::uint32_t> local_to_global;
};

// Flattens the pieces into polygons with their own compact vertex numbers. The numbering is shared
// by all pieces, so two pieces meeting at an edge refer to the same vertices there. Each piece's
// outline must come first, as every later loop is recorded as a hole.
TriangulatorInput triangulator_input(const std::vector<std::vector<Loop>>& pieces, std::span<const Vector3> points) {
  TriangulatorInput input;
  std::map<std::uint32_t, std::uint32_t> local;
  for (std::size_t piece = 0; piece < pieces.size(); ++piece) {
    std::uint32_t size = 0;
    for (std::size_t l = 0; l < pieces[piece].size(); ++l) {
      const Loop& loop = pieces[piece][l];
      if (l > 0) {
        // A hole is stored as piece, offset within that piece's polygon, and length: an outline of
        // 4 followed by a hole of 3 gives offset 4, length 3 and a polygon size of 7.
        input.holes.push_back({static_cast<std::uint32_t>(piece), size, static_cast<std::uint32_t>(loop.size())});
      }
      for (const std::uint32_t p : loop) {
        const auto [entry, created] = local.try_emplace(p, static_cast<std::uint32_t>(input.local_to_global.size()));
        if (created) {
          input.local_to_global.push_back(p);
          input.surface.positions.push_back(points[p]);
        }
        input.surface.polygon_vertices.push_back(entry->second);
      }
      size += static_cast<std::uint32_t>(loop.size());
    }
    input.surface.polygon_sizes.push_back(size);
  }
  return input;
}

TetrahedralizeError from_triangulation(const triangulate::TriangulateError& error) {
  switch (error.kind()) {
    case triangulate::TriangulateErrorKind::Cancelled: return TetrahedralizeError::Cancelled;
    case triangulate::TriangulateErrorKind::AreaLimitTooSmall: return TetrahedralizeError::EdgeLengthTooSmall;
    default: return TetrahedralizeError::MeshingFailed;
  }
}

// The loop edges the triangulation placed points on (no new triangle has
// them), pieces and loops in order.
std::vector<Edge> rim_edges(const std::vector<std::vector<Loop>>& pieces, std::span<const Triangle> triangles) {
  // Stored undirected, since a triangle may run along an edge against the loop's direction.
  std::set<Edge> present;
  for (const Triangle& t : triangles) {
    for (int e = 0; e < 3; ++e) present.insert(undirected(t[static_cast<std::size_t>(e)], t[static_cast<std::size_t>((e + 1) % 3)]));
  }
  std::vector<Edge> rim;
  for (const auto& loops : pieces) {
    for (const Loop& loop : loops) {
      for (std::size_t k = 0; k < loop.size(); ++k) {
        // The modulo closes the loop from its last vertex back to its first.
        const Edge edge{loop[k], loop[(k + 1) % loop.size()]};
        if (!present.contains(undirected(edge.first, edge.second))) rim.push_back(edge);
      }
    }
  }
  return rim;
}

// u strictly between x and y on their segment, up to 2^-32 of the lengths.
bool strictly_inside(const Vector3& u, const Vector3& x, const Vector3& y) {
  const Vector3 d = y - x;
  return (u - x).dot(d) * 0x1p-32 > (u - x).cross(d).length() && (y - u).dot(d) * 0x1p-32 > (y - u).cross(d).length();
}

}  // namespace

// Needs the new points to be in the mesh already, as it reads their positions. Points inside a
// face match no rim edge and change nothing.
void split_rim(CavityMesh& mesh, std::vector<std::pair<std::uint32_t, std::uint32_t>> rim,
               std::span<const std::uint32_t> new_points, std::vector<Triangle>& kept,
               std::vector<Tetrahedron>& carved) {
  for (const std::uint32_t u : new_points) {
    for (std::size_t k = 0; k < rim.size(); ++k) {
      // x and y are copies, which matters because rim[k] is overwritten and the vector may
      // reallocate below.
      const auto [x, y] = rim[k];
      if (!strictly_inside(mesh.points[u], mesh.points[x], mesh.points[y])) continue;
      cavity_mesh::split_list(kept, x, y, u);
      mesh.split_tetrahedrons(x, y, u, carved);
      // If u and then w fall on (x, y), with w beyond u, the rim goes from (x, y) to (x, u), (u,
      // y) and then to (x, u), (u, w), (w, y).
      rim[k] = {x, u};
      rim.insert(rim.begin() + static_cast<std::ptrdiff_t>(k) + 1, Edge{u, y});
      break;
    }
  }
}

// For h = 1 the limit is 0.649519. For h = 0.0005 the area of about 1.6e-7 would print as
// 0.000000, so the unrounded value is returned instead.
std::optional<double> area_limit(double h) {
  const double area = 0.649519052838329 * h * h;
  if (!std::isfinite(area)) return std::nullopt;
  // Large enough for any finite double in fixed notation: up to 309 digits, the point and six
  // decimals.
  char text[512];
  const auto written = std::to_chars(text, text + sizeof text, area, std::chars_format::fixed, 6);
  double rounded = 0.0;
  std::from_chars(text, written.ptr, rounded);
  return rounded > 0.0 ? rounded : area;
}

std::expected<std::vector<Triangle>, TetrahedralizeError> cavity_surface(
    CavityMesh& mesh, std::span<const Triangle> boundary, std::vector<Tetrahedron>& carved, double h,
    const CancelFlag& cancel) {
  std::vector<Triangle> kept;
  std::vector<Triangle> cage_faces;
  // Only the lookup key is sorted; the face itself is stored with its orientation intact.
  for (const Triangle& t : boundary) (mesh.surface_faces.contains(sorted(t)) ? cage_faces : kept).push_back(t);
  // A cavity that does not reach the original surface needs no triangulation and leaves the mesh
  // as it was.
  if (cage_faces.empty()) return kept;

  std::vector<std::vector<Loop>> pieces;
  for (const auto& piece : coplanar_pieces(cage_faces, mesh.points)) {
    pieces.push_back(ordered_loops(boundary_loops(piece), mesh.points));
  }
  const TriangulatorInput input = triangulator_input(pieces, mesh.points);
  triangulate::TriangulateParameters parameters;
  parameters.max_area = area_limit(h);
  parameters.min_angle = 20.0;
  // The points are already in meshing space: no further stretch.
  parameters.anisotropy = {};
  parameters.closed = false;
  auto triangulated = triangulate::triangulate_cavity_faces(input.surface, input.holes, parameters, cancel);
  if (!triangulated) return std::unexpected(from_triangulation(triangulated.error()));

  // Maps the triangulator's point numbers to mesh indices: input vertices return to their existing
  // index, so no duplicates arise, and other points are appended.
  std::vector<std::uint32_t> global;
  std::vector<std::uint32_t> new_points;
  for (const triangulate::CavityPoint& p : triangulated->points) {
    if (p.tag == triangulate::CavityPoint::Tag::InputVertex) {
      global.push_back(input.local_to_global[p.index]);
      continue;
    }
    const auto added = mesh.add_node(p.position);
    if (!added) return std::unexpected(added.error());
    global.push_back(*added);
    new_points.push_back(*added);
  }
  std::vector<Triangle> new_triangles;
  for (const auto& t : triangulated->triangles) new_triangles.push_back({global[t[0]], global[t[1]], global[t[2]]});

  // The rim is found from the new triangles alone, and only `kept` is split. The new triangles
  // already contain the rim points, so they are added afterwards.
  split_rim(mesh, rim_edges(pieces, new_triangles), new_points, kept, carved);
  kept.insert(kept.end(), new_triangles.begin(), new_triangles.end());
  return kept;
}

}  // namespace vossic::tools::tetrahedralize::density_regions::cavity_surface
