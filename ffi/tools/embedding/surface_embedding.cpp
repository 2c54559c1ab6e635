// Embedding a host's render surface in a rest mesh, and the embedding's view.

#include "ffi/mesh/read_view.hpp"
#include "ffi/tools/embedding/surface_embedding.hpp"

#include <cstddef>
#include <optional>
#include <utility>
#include <variant>

#include "core/tools/embedding/embed_surface.hpp"
#include "ffi/boundary/checks.hpp"
#include "ffi/boundary/frame.hpp"
#include "ffi/boundary/handle.hpp"
#include "ffi/boundary/lent_array.hpp"
#include "ffi/failure/preparation_error.hpp"
#include "ffi/mesh/polygon_mesh.hpp"
#include "ffi/mesh/surface_mesh.hpp"
#include "ffi/mesh/tetrahedral_mesh.hpp"

static_assert(sizeof(VossicClipMode) == 4);
// The 4-byte clip mode is followed by 4 bytes of padding, so that the scale starts at 8 and the
// cage pointer at 16.
static_assert(sizeof(VossicEmbedParameters) == 24 && alignof(VossicEmbedParameters) == 8);
static_assert(offsetof(VossicEmbedParameters, clip_mode) == 0);
static_assert(offsetof(VossicEmbedParameters, uv_scale) == 8);
static_assert(offsetof(VossicEmbedParameters, splinter_cage) == 16);

// Thirteen pairs of a pointer and a count, 16 bytes each, make 208. VossicSurfaceEmbedding::view
// fills them by position, and neighbours such as the vertex and normal weights share a type, so a
// swap would still compile. These offsets pin the order on the header's side.
static_assert(sizeof(VossicSurfaceEmbeddingView) == 208 && alignof(VossicSurfaceEmbeddingView) == 8);
static_assert(offsetof(VossicSurfaceEmbeddingView, positions) == 0);
static_assert(offsetof(VossicSurfaceEmbeddingView, position_count) == 8);
static_assert(offsetof(VossicSurfaceEmbeddingView, polygon_sizes) == 16);
static_assert(offsetof(VossicSurfaceEmbeddingView, polygon_size_count) == 24);
static_assert(offsetof(VossicSurfaceEmbeddingView, polygon_vertices) == 32);
static_assert(offsetof(VossicSurfaceEmbeddingView, polygon_vertex_count) == 40);
static_assert(offsetof(VossicSurfaceEmbeddingView, normals) == 48);
static_assert(offsetof(VossicSurfaceEmbeddingView, normal_count) == 56);
static_assert(offsetof(VossicSurfaceEmbeddingView, uvs) == 64);
static_assert(offsetof(VossicSurfaceEmbeddingView, uv_set_count) == 72);
static_assert(offsetof(VossicSurfaceEmbeddingView, colours) == 80);
static_assert(offsetof(VossicSurfaceEmbeddingView, colour_count) == 88);
static_assert(offsetof(VossicSurfaceEmbeddingView, corner_flags) == 96);
static_assert(offsetof(VossicSurfaceEmbeddingView, corner_flag_count) == 104);
static_assert(offsetof(VossicSurfaceEmbeddingView, polygon_sources) == 112);
static_assert(offsetof(VossicSurfaceEmbeddingView, polygon_source_count) == 120);
static_assert(offsetof(VossicSurfaceEmbeddingView, vertex_tetrahedrons) == 128);
static_assert(offsetof(VossicSurfaceEmbeddingView, vertex_tetrahedron_count) == 136);
static_assert(offsetof(VossicSurfaceEmbeddingView, vertex_weights) == 144);
static_assert(offsetof(VossicSurfaceEmbeddingView, vertex_weight_count) == 152);
static_assert(offsetof(VossicSurfaceEmbeddingView, normal_weights) == 160);
static_assert(offsetof(VossicSurfaceEmbeddingView, normal_weight_count) == 168);
static_assert(offsetof(VossicSurfaceEmbeddingView, brick_tetrahedrons) == 176);
static_assert(offsetof(VossicSurfaceEmbeddingView, brick_tetrahedron_count) == 184);
static_assert(offsetof(VossicSurfaceEmbeddingView, vertex_cell_tetrahedrons) == 192);
static_assert(offsetof(VossicSurfaceEmbeddingView, vertex_cell_tetrahedron_count) == 200);

using namespace vossic;
using namespace vossic::ffi;
using vossic::tools::embedding::ClipMode;

// The buffers are built from the member `embedding`, not from `made`, which has been moved from by
// then. Members are initialised in the order the class declares them, so `embedding` has to stay
// declared ahead of `buffers`.
VossicSurfaceEmbedding::VossicSurfaceEmbedding(vossic::tools::embedding::SurfaceEmbedding made)
    : embedding(std::move(made)),
      buffers(embedding.vertex_positions, embedding.normals, embedding.uv_channels) {}

// Lends arrays without copying: positions, normals and uvs come from the converted buffers, the
// rest from the embedding itself. The uv count is the number of channels, not of coordinates, so
// two channels give 2 however many vertices there are. The pointers last as long as the handle,
// which the exports here do not change between creation and destruction.
VossicSurfaceEmbeddingView VossicSurfaceEmbedding::view() const {
  const auto& e = embedding;
  return {
      boundary::lent_data<VossicVector3>(std::span(buffers.positions)), buffers.positions.size(),
      boundary::lent_data<std::uint32_t>(std::span(e.polygon_sizes)), e.polygon_sizes.size(),
      boundary::lent_data<std::uint32_t>(std::span(e.corner_vertices)), e.corner_vertices.size(),
      boundary::lent_data<VossicVector3>(std::span(buffers.normals)), buffers.normals.size(),
      boundary::lent_data<VossicVector2>(std::span(buffers.uvs)), e.uv_channels.size(),
      boundary::lent_data<double>(std::span(e.colours)), e.colours.size(),
      boundary::lent_data<std::uint32_t>(std::span(e.corner_flags)), e.corner_flags.size(),
      boundary::lent_data<std::int32_t>(std::span(e.source_ids)), e.source_ids.size(),
      boundary::lent_data<std::uint32_t>(std::span(e.vertex_tetrahedra)), e.vertex_tetrahedra.size(),
      boundary::lent_data<double>(std::span(e.vertex_weights)), e.vertex_weights.size(),
      boundary::lent_data<double>(std::span(e.normal_weights)), e.normal_weights.size(),
      boundary::lent_data<std::uint32_t>(e.brick_tetrahedrons()), e.brick_tetrahedrons().size(),
      boundary::lent_data<std::uint32_t>(e.vertex_cell_tetrahedrons()), e.vertex_cell_tetrahedrons().size(),
  };
}

namespace {

// The host's codes 0, 2 and 3; 1 is left free.
std::optional<ClipMode> clip_mode_of(VossicClipMode code) {
  // A C host can pass any integer as the code, so the default label is needed: 1 and every other
  // undeclared value become an empty optional, which the caller turns into a failure.
  switch (code) {
    case VOSSIC_CLIP_MODE_NONE: return ClipMode::AssignVertices;
    case VOSSIC_CLIP_MODE_INNER_FACES: return ClipMode::ClipWithInnerFaces;
    case VOSSIC_CLIP_MODE_MESH_BOUNDARY: return ClipMode::TetrahedralMeshBoundary;
    default: return std::nullopt;
  }
}

// A null cage is no cage; a given one is read like any polygon mesh.
failure::Checked<std::optional<PolygonMesh>> read_cage(const VossicPolygonMeshView* cage) {
  // Success with an empty optional inside. The outer layer tells whether reading failed, the inner
  // one whether there is a cage, so "no cage" is never mistaken for an error.
  if (cage == nullptr) return std::optional<PolygonMesh>();
  // The pointer arrives inside the parameters record, so it needs its own alignment check before
  // it is dereferenced. Null has already been dealt with above.
  if (!boundary::is_aligned(cage, alignof(VossicPolygonMeshView))) {
    return std::unexpected(failure::Failure::misaligned("splinter_cage"));
  }
  auto mesh = ffi::mesh::read_polygon_mesh(*cage);
  if (!mesh) return std::unexpected(mesh.error());
  // Moved into the optional so that the mesh is not copied a second time.
  return std::optional<PolygonMesh>(std::move(*mesh));
}

// The embedding error is a variant, and visit picks the failure::from overload for the alternative
// it holds. An alternative without a matching overload fails to compile instead of being lost at
// run time.
failure::Failure failure_of(const vossic::tools::embedding::EmbeddingError& error) {
  return std::visit([](const auto& variant) { return failure::from(variant); }, error);
}

}  // namespace

// Reads both meshes, checks the remaining arguments, embeds the surface and returns the result as
// a new handle. When several arguments are bad, the first in this order is reported: rest,
// surface, parameters, embedding, cage, clip mode.
extern "C" VOSSIC_API VossicStatus vossic_embed_surface(const VossicTetrahedralMeshView* rest,
                                                        const VossicSurfaceMeshView* surface,
                                                        const VossicEmbedParameters* parameters,
                                                        VossicSurfaceEmbedding** embedding) noexcept {
  return boundary::run([&]() -> boundary::Outcome {
    auto rest_mesh = ffi::mesh::read_view(rest, "rest", ffi::mesh::read_tetrahedral_mesh);
    if (!rest_mesh) return rest_mesh.error();
    auto surface_mesh = ffi::mesh::read_view(surface, "surface", ffi::mesh::read_surface);
    if (!surface_mesh) return surface_mesh.error();
    if (auto failure = boundary::check_pointer(parameters, "parameters")) return *failure;
    // Checked ahead of the embedding work, so a bad output slot is found before any of it is done.
    if (auto failure = boundary::check_handle(embedding, "embedding")) return *failure;
    // Has to follow the check of `parameters`, since the cage pointer is read from that record.
    auto cage = read_cage(parameters->splinter_cage);
    if (!cage) return cage.error();
    const std::optional<ClipMode> mode = clip_mode_of(parameters->clip_mode);
    // The refused number is passed along for the message; code 1, for example, ends here with the
    // value 1.
    if (!mode) return failure::Failure::undefined_code("clip mode", static_cast<std::int32_t>(parameters->clip_mode));

    // The braces fill the core parameters by position: scale, cage, mode. The cage is moved
    // because it is not needed afterwards. Both optionals were tested above, which is what allows
    // them to be dereferenced here.
    auto made = vossic::tools::embedding::embed_surface(
        *rest_mesh, *surface_mesh, {parameters->uv_scale, std::move(*cage), *mode});
    // On an error `*embedding` is not written, so the host must go by the status and not by the
    // slot.
    if (!made) return failure_of(made.error());
    *embedding = boundary::into_handle<VossicSurfaceEmbedding>(std::move(*made));
    return boundary::success();
  });
}

// Fills `view` with pointers into the handle, so the host copies whatever it needs beyond the
// handle's life.
extern "C" VOSSIC_API VossicStatus vossic_surface_embedding_view(const VossicSurfaceEmbedding* embedding,
                                                                 VossicSurfaceEmbeddingView* view) noexcept {
  return boundary::write_view(embedding, "embedding", view,
                              [](const VossicSurfaceEmbedding& handle) { return handle.view(); });
}

// Frees the embedding and its buffers, which ends every view taken from it. Deformed surfaces are
// separate handles with their own storage and are released on their own.
extern "C" VOSSIC_API void vossic_surface_embedding_destroy(VossicSurfaceEmbedding* embedding) noexcept {
  boundary::run_release([&] { delete embedding; });
}
