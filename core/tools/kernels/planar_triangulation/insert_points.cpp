/*
 * Builds the triangulation point by point: each input vertex is located, the cavity around it is
 * emptied, and a fan from the vertex to the cavity's boundary fills the hole. The vertices are
 * already in the store, so only triangles change here.
 */
#include "core/error/internal_fault.hpp"
#include "core/tools/kernels/planar_triangulation/planar_stages.hpp"

namespace vossic::tools::planar_triangulation::stages {

using constrained_triangulation::Cavity;
using constrained_triangulation::Location;
using constrained_triangulation::VertexKind;

std::expected<std::vector<std::uint32_t>, PlanarError> insert_points(ConstrainedTriangulation& store,
                                                                     const CancelFlag& cancel) {
  std::vector<std::uint32_t> duplicate_of;
  Cavity cavity;
  std::vector<TriangleCorners> fan;
  // Each walk starts where the previous insertion ended: input that arrives
  // in spatial order walks only a few steps.
  std::uint32_t start = 0;
  // Input vertices come first in the store; the first one of another kind ends the loop.
  for (std::uint32_t k = 0; k < store.vertices.size() && store.kinds[k].tag == VertexKind::Tag::Input; ++k) {
    if (cancelled_at(k, cancel)) return std::unexpected(PlanarError::Cancelled);
    const Vector2 p = store.vertices[k];
    const Location location = store.locate(start, false, p);
    // A repeated point stays in the store without triangles and maps to the vertex already there:
    // points A, B, A give {0, 1, 0}.
    if (location.kind == Location::Kind::OnVertex) {
      duplicate_of.push_back(location.vertex);
      continue;
    }
    if (auto grown = store.cavity(store.seeds(location), kAbsent, p, cavity, cancel); !grown) {
      return std::unexpected(grown.error());
    }
    fan.clear();
    store.fill_cavity(cavity.boundary, k, fan);
    error::ensure(!fan.empty(), "a point insertion made no triangles");
    const auto made = store.replace(cavity.triangles, fan, cancel);
    if (!made) return std::unexpected(made.error());
    // The old start may have been replaced with the cavity, so the next walk begins at a triangle
    // just made.
    start = made->front();
    duplicate_of.push_back(k);
  }
  return duplicate_of;
}

}  // namespace vossic::tools::planar_triangulation::stages
