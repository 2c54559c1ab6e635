#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <variant>

#include "core/error/error.hpp"
#include "core/mesh/polygon_mesh.hpp"
#include "core/mesh/tetrahedral_mesh.hpp"
#include "core/tools/embedding/surface_embedding.hpp"
#include "core/tools/common/preparation_error.hpp"
#include "core/tools/common/surface_mesh.hpp"

namespace vossic::tools::embedding {

// How the surface is cut before its corners are welded.
enum class ClipMode : std::uint8_t {
  // Polygons stay whole; every corner takes the tetrahedron of its vertex.
  AssignVertices = 0,
  // Polygons are cut into one piece per tetrahedron, and the cuts are closed
  // by inner faces on shared tetrahedron faces. Parts more than the snap
  // distance outside the rest mesh are dropped.
  ClipWithInnerFaces = 1,
  // Polygons stay whole (in the tetrahedron of their corner mean); every
  // shared tetrahedron face gets an inner triangle on each side.
  TetrahedralMeshBoundary = 2,
};

struct EmbedOptions {
  // Scale of the projected face coordinates in the UVs of the faces the clip
  // creates; must be finite.
  double inner_face_uv_scale = 1.0;
  // A cage of closed cells to cut the surface into splinters along; none
  // means no splinters. Validated whenever given; used only with positions
  // and a clip mode other than AssignVertices, and when it yields no
  // splinter the clip mode cuts the surface instead.
  std::optional<PolygonMesh> splinter_cage;
  ClipMode clip_mode = ClipMode::AssignVertices;
};

// Why a surface could not be embedded: a preparation error, or the rest
// mesh's orientation check (a flat, inverted or too small tetrahedron,
// reported as the scene reports it).
using EmbeddingError = std::variant<tools::PreparationError, Error>;

// The largest tetrahedron count an embedding takes: every index must fit in
// the 29 tetrahedron bits of a corner's flags.
inline constexpr std::size_t kMaxEmbeddedTetrahedra = std::size_t{1} << 29;

// Binds `surface` to the rest pose of `rest`. Checks, first failure wins:
// no tetrahedra (EmptyRestMesh); a corner index not below the position count
// (IndexOutOfRange, tetrahedron by tetrahedron); a non-finite rest position
// (NonFiniteValue); more than 2^29 tetrahedra (IndexOutOfRange); the first
// tetrahedron that is not validly oriented (the core degenerate-tetrahedron
// error); the surface's own checks; a non-finite UV scale; a face shared by
// three or more tetrahedra (SharedFace). Then clips the surface by the
// option's mode and welds its corners into vertices; a vertex whose weights
// in its tetrahedron exceed the double range (finite but astronomically
// distant from a tiny tetrahedron) is refused as NonFiniteValue. Runs on the
// calling thread.
std::expected<SurfaceEmbedding, EmbeddingError> embed_surface(const TetrahedralMesh& rest,
                                                              const tools::SurfaceMesh& surface,
                                                              const EmbedOptions& options);

}  // namespace vossic::tools::embedding
