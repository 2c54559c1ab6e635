#include "core/tools/layers/extrude/extrude.hpp"

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/tools/layers/extrude/vertex_normals.hpp"
#include "core/tools/layers/layer_span/fan_walk.hpp"
#include "core/tools/layers/layer_span/finite_positions.hpp"
#include "core/tools/layers/layer_span/prism_split.hpp"
#include "core/tools/layers/layer_span/vertex_order.hpp"

namespace vossic::tools::extrude {

namespace {

using layer_span::fan_walk::FanList;

// Walks every vertex's fan (in vertex order) and takes its normal.
std::expected<std::vector<Vector3>, LayerError> vertex_normals(const triangle_mesh::TriangleMesh& mesh,
                                                               std::span<const Vector3> unit_face_normals,
                                                               std::vector<FanList>& fans) {
  std::vector<Vector3> normals;
  normals.reserve(fans.size());
  for (std::uint32_t v = 0; v < fans.size(); ++v) {
    if (auto walked = layer_span::fan_walk::walk_fan(mesh.triangles, v, fans[v]); !walked) {
      return std::unexpected(walked.error());
    }
    auto normal = vertex_normal(mesh.positions, mesh.triangles, unit_face_normals, v, fans[v]);
    if (!normal) return std::unexpected(normal.error());
    normals.push_back(*normal);
  }
  return normals;
}

// The upper layer of every vertex, then the lower one.
std::vector<Vector3> layer_positions(std::span<const Vector3> positions, std::span<const Vector3> normals,
                                     LayerOffsets offsets) {
  std::vector<Vector3> result;
  result.reserve(2 * positions.size());
  for (std::size_t i = 0; i < positions.size(); ++i) result.push_back(positions[i] + normals[i] * offsets.upper);
  for (std::size_t i = 0; i < positions.size(); ++i) result.push_back(positions[i] + normals[i] * offsets.lower);
  return result;
}

}  // namespace

std::expected<TetrahedralMesh, LayerError> extrude(const triangle_mesh::TriangleMesh& mesh,
                                                   ExtrusionDirection direction, double thickness) {
  // NaN fails the comparison; an infinite thickness would put a layer at
  // infinity.
  if (!(thickness > 0.0) || !std::isfinite(thickness)) {
    return std::unexpected(LayerError(LayerErrorKind::NonPositiveThickness));
  }
  if (auto finite = layer_span::check_finite(mesh.positions); !finite) return std::unexpected(finite.error());
  // Faces without positions fall to the corner check (UnknownVertex for
  // face 0) rather than passing as an empty surface.
  if (mesh.triangles.empty()) return TetrahedralMesh{};
  auto unit_face_normals = face_normals(mesh.positions, mesh.triangles);
  if (!unit_face_normals) return std::unexpected(unit_face_normals.error());

  const std::uint32_t n = layer_span::prism_split::layer_vertex_count(mesh.positions.size());
  std::vector<FanList> fans = layer_span::fan_walk::incident_corners(mesh.triangles, n);
  auto normals = vertex_normals(mesh, *unit_face_normals, fans);
  if (!normals) return std::unexpected(normals.error());

  TetrahedralMesh result;
  result.positions = layer_positions(mesh.positions, *normals, layer_offsets(direction, thickness));
  // A finite surface offset by a finite thickness can still overflow.
  if (auto finite = layer_span::check_finite(result.positions); !finite) return std::unexpected(finite.error());
  const std::vector<std::uint32_t> order = layer_span::vertex_order::shuffled_vertex_order(n);
  result.tetrahedrons = layer_span::prism_split::split_prisms(mesh.triangles, fans, n, order);
  return result;
}

}  // namespace vossic::tools::extrude
