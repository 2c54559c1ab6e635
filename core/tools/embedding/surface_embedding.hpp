#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "core/index/index.hpp"
#include "core/math/affine_transform.hpp"
#include "core/math/vector2.hpp"
#include "core/math/vector3.hpp"
#include "core/tools/embedding/deformed_surface.hpp"
#include "core/scene/output/tetrahedron_state.hpp"
#include "core/tools/common/corner_flags.hpp"
#include "core/tools/common/preparation_error.hpp"

namespace vossic::tools::embedding {

// Barycentric weights of a point in a tetrahedron, one per node 0..3.
using Weights = std::array<double, 4>;

// What a surface cut into splinters needs on top of the plain embedding: a
// second tetrahedron per vertex (the one holding its splinter's centroid),
// which the vertex follows once its splinter has broken loose.
struct SplinterEmbedding {
  // One tetrahedron per splinter, in splinter order.
  std::vector<TetrahedronIndex> brick_tetrahedra;
  // Per vertex: the tetrahedron of its splinter's centroid.
  std::vector<std::uint32_t> vertex_cell_tetrahedra;
  // Per vertex: its rest position's weights in its cell tetrahedron.
  std::vector<Weights> vertex_cell_weights;
  // Per corner: the weights of vertex position + corner normal in the cell
  // tetrahedron of the corner's vertex; empty without normals.
  std::vector<Weights> cell_normal_weights;
};

// A render surface bound to the rest pose of a tetrahedral mesh: welded
// vertices, each with a tetrahedron and its barycentric weights there, and the
// per-corner channels of the clipped surface. Made by embed_surface; never
// changes afterwards. Lengths: every per-corner list that is not empty has
// one entry per corner (corner_vertices.size()).
struct SurfaceEmbedding {
  // One rest position per vertex, in rest-mesh units.
  std::vector<Vector3> vertex_positions;
  // The corner count of each polygon.
  std::vector<std::uint32_t> polygon_sizes;
  // The vertex of every corner, polygons concatenated in order.
  std::vector<std::uint32_t> corner_vertices;
  // One normal per corner, as given (not renormalised); empty without normals.
  std::vector<Vector3> normals;
  // Per UV channel, one value per corner.
  std::vector<std::vector<Vector2>> uv_channels;
  // RGBA per corner; empty without colours.
  std::vector<std::array<double, 4>> colours;
  // Per corner: tetrahedron, face and inner-face (or cap) mark.
  std::vector<tools::CornerFlags> corner_flags;
  // Per polygon: the input polygon it came from, -1 for an inner face.
  std::vector<std::int32_t> source_ids;
  // Per vertex: the rest tetrahedron it is embedded in.
  std::vector<std::uint32_t> vertex_tetrahedra;
  // Per vertex: its rest position's weights in that tetrahedron.
  std::vector<Weights> vertex_weights;
  // Per corner: the weights of vertex position + corner normal in the
  // vertex's tetrahedron; empty without normals.
  std::vector<Weights> normal_weights;
  // Present only when the surface was cut into splinters.
  std::optional<SplinterEmbedding> splinter;
  // Tetrahedra of the rest mesh: deformation takes exactly this many states.
  std::size_t tetrahedron_count = 0;

  // The splinter part's lists, empty without one.
  std::span<const TetrahedronIndex> brick_tetrahedrons() const;
  std::span<const std::uint32_t> vertex_cell_tetrahedrons() const;

  // The render surface for one pose. `states`: one per rest tetrahedron, in
  // order (host units). `world_transform`: maps the object's own frame to
  // the frame of the states; positions and normals come out in the object's
  // frame. `show_all_polygons`: hide nothing. `show_caps`: never hide a
  // splinter cap. Fails, before `output` is touched, with list length
  // mismatch (state count), non-finite value (transform) or transform not
  // invertible; on success `output` is cleared and refilled.
  std::expected<void, tools::PreparationError> deform(std::span<const scene::output::TetrahedronState> states,
                                                      const AffineTransform& world_transform,
                                                      bool show_all_polygons, bool show_caps,
                                                      DeformedSurface& output) const;
};

}  // namespace vossic::tools::embedding
