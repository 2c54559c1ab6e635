/*
 * Both entry points hand the work to run_core and differ only in how they translate its assembly
 * for the caller. One maps every vertex out of working space; the other keeps input vertices as
 * indices and maps only the rest. Each emits vertices in assembly order, so the triangle indices
 * carry over unchanged.
 */
#include "core/tools/kernels/triangulate/triangulate.hpp"

#include <limits>

namespace vossic::tools::triangulate {

std::expected<Triangulation, TriangulateError> triangulate(const PolygonMesh& mesh, std::span<const FaceHole> holes,
                                                           const TriangulateParameters& parameters,
                                                           const CancelFlag& cancel) {
  // The input count is 0 because this result has no way to refer back to an input vertex.
  auto core = run_core(mesh, holes, parameters, Mode::Triangulation, 0, cancel);
  if (!core) return std::unexpected(core.error());
  Triangulation result;
  result.vertices.reserve(core->assembly.vertices.size());
  for (const Vector3& v : core->assembly.vertices) result.vertices.push_back(core->to_caller(v));
  result.triangles = std::move(core->assembly.triangles);
  result.triangle_polygons = std::move(core->assembly.triangle_polygons);
  return result;
}

std::expected<CavityTriangulation, TriangulateError> triangulate_cavity_faces(const PolygonMesh& mesh,
                                                                              std::span<const FaceHole> holes,
                                                                              const TriangulateParameters& parameters,
                                                                              const CancelFlag& cancel) {
  // A mesh of 2^32 vertices or more cannot be indexed by the 32-bit indices
  // anyway; its index check refuses it.
  const auto input_count = static_cast<std::uint32_t>(
      std::min<std::size_t>(mesh.positions.size(), std::numeric_limits<std::uint32_t>::max()));
  auto core = run_core(mesh, holes, parameters, Mode::Cavity, input_count, cancel);
  if (!core) return std::unexpected(core.error());
  CavityTriangulation result;
  const auto& assembled = core->assembly;
  result.points.reserve(assembled.vertices.size());
  // One point is pushed per assembled vertex, in order; skipping or merging any would shift the
  // indices the triangles use.
  for (std::size_t v = 0; v < assembled.vertices.size(); ++v) {
    if (assembled.inputs[v]) {
      // Giving the index instead of a mapped position spares the vertex any rounding on the way
      // back from working space.
      result.points.push_back({CavityPoint::Tag::InputVertex, *assembled.inputs[v], {}});
    } else {
      result.points.push_back({CavityPoint::Tag::NewPoint, 0, core->to_caller(assembled.vertices[v])});
    }
  }
  // Moved through core, since a move from the const reference above would silently copy.
  result.triangles = std::move(core->assembly.triangles);
  return result;
}

}  // namespace vossic::tools::triangulate
