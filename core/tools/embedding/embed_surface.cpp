#include "core/tools/embedding/embed_surface.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

#include "core/error/internal_fault.hpp"
#include "core/mesh/face_neighbours.hpp"
#include "core/mesh/orientation.hpp"
#include "core/tools/embedding/weld.hpp"
#include "core/tools/kernels/splinters/splinter_preparation.hpp"
#include "core/tools/kernels/splinters/validate_cage.hpp"
#include "core/tools/kernels/surface_clip/input_polygons.hpp"
#include "core/tools/kernels/surface_clip/preparation.hpp"

namespace vossic::tools::embedding {

namespace {

using tools::PreparationError;
using tools::surface_clip::ClippedSurface;
using tools::surface_clip::Preparation;

std::unexpected<EmbeddingError> refuse(PreparationError error) { return std::unexpected(EmbeddingError(error)); }

// The rest mesh's own checks, in the order a host can rely on: emptiness,
// indices, finiteness, size, then orientation (which reads the positions and
// so comes only after they are known to be usable).
std::optional<EmbeddingError> check_rest_mesh(const TetrahedralMesh& rest) {
  if (rest.tetrahedrons.empty()) return PreparationError::EmptyRestMesh;
  for (const auto& tetrahedron : rest.tetrahedrons) {
    for (std::uint32_t node : tetrahedron) {
      if (node >= rest.positions.size()) return PreparationError::IndexOutOfRange;
    }
  }
  for (const Vector3& position : rest.positions) {
    if (!position.is_finite()) return PreparationError::NonFiniteValue;
  }
  if (rest.tetrahedrons.size() > kMaxEmbeddedTetrahedra) return PreparationError::IndexOutOfRange;
  if (auto oriented = mesh::orientation::check_orientation(rest); !oriented) return oriented.error();
  return std::nullopt;
}

ClippedSurface clip(Preparation&& preparation, const tools::SurfaceMesh& surface, ClipMode mode) {
  switch (mode) {
    case ClipMode::AssignVertices: return std::move(preparation).assign_vertices(surface);
    case ClipMode::ClipWithInnerFaces: return std::move(preparation).clip_with_inner_faces();
    case ClipMode::TetrahedralMeshBoundary: return std::move(preparation).tetrahedral_mesh_boundary();
  }
  error::fault("embedding: unknown clip mode");
}

bool all_finite(std::span<const Weights> list) {
  return std::ranges::all_of(list, [](const Weights& w) { return std::ranges::all_of(w, [](double x) { return std::isfinite(x); }); });
}

// Welds the clipped surface and refuses weights that no double holds (a
// surface point astronomically far from its tetrahedron, relative to the
// tetrahedron's size): they would send the surface to infinity, so such an
// input is refused like a non-finite one instead of embedded.
std::expected<SurfaceEmbedding, EmbeddingError> weighed(ClippedSurface&& clipped, const TetrahedralMesh& rest,
                                                        const SurfaceChannels& channels) {
  SurfaceEmbedding embedding = weld(std::move(clipped), rest, channels);
  bool finite = all_finite(embedding.vertex_weights) && all_finite(embedding.normal_weights);
  if (embedding.splinter) {
    finite = finite && all_finite(embedding.splinter->vertex_cell_weights) &&
             all_finite(embedding.splinter->cell_normal_weights);
  }
  if (!finite) return refuse(PreparationError::NonFiniteValue);
  return embedding;
}

}  // namespace

std::expected<SurfaceEmbedding, EmbeddingError> embed_surface(const TetrahedralMesh& rest,
                                                              const tools::SurfaceMesh& surface,
                                                              const EmbedOptions& options) {
  if (auto refused = check_rest_mesh(rest)) return std::unexpected(std::move(*refused));
  if (auto valid = surface.validate(); !valid) return refuse(valid.error());
  if (!std::isfinite(options.inner_face_uv_scale)) return refuse(PreparationError::NonFiniteValue);
  if (options.splinter_cage) {
    if (auto valid = tools::splinters::validate_cage(*options.splinter_cage); !valid) return refuse(valid.error());
  }
  auto neighbours = mesh::face_neighbours::face_neighbours(rest.tetrahedrons);
  if (!neighbours) return refuse(tools::preparation_error::from(neighbours.error()));

  Preparation preparation{tools::surface_clip::TetrahedronLocator(rest), std::move(*neighbours),
                          tools::surface_clip::input_polygons(surface), surface.uv_channels.size(),
                          options.inner_face_uv_scale};
  const SurfaceChannels channels{surface.uv_channels.size(), !surface.normals.empty(), !surface.colours.empty()};
  // A cage cuts the surface only when it has positions and a clip mode asks
  // for cutting at all; a cage that yields no splinter leaves the clip mode
  // to do its work as if there were no cage.
  if (options.splinter_cage && !options.splinter_cage->positions.empty() &&
      options.clip_mode != ClipMode::AssignVertices) {
    const tools::splinters::SourceSurface source{surface.positions, preparation.input_polygons};
    auto splintered = tools::splinters::prepare_splinters(source, *options.splinter_cage, preparation,
                                                          preparation.uv_channel_count,
                                                          preparation.inner_face_uv_scale);
    if (!splintered) return refuse(splintered.error());
    if (*splintered) return weighed(std::move(**splintered), rest, channels);
  }
  ClippedSurface clipped = clip(std::move(preparation), surface, options.clip_mode);
  return weighed(std::move(clipped), rest, channels);
}

}  // namespace vossic::tools::embedding
