// Extrusion and layer spanning on decoded triangle surfaces: documented
// statuses, nothing written on failure, and on success a mesh whose counts,
// indices and positions are what the header promises.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "array_records.hpp"
#include "byte_reader.hpp"
#include "host_checks.hpp"
#include "triangle_layers.hpp"
#include "vossic.h"

namespace {

using fuzz::ByteReader;
using fuzz::checked;
using fuzz::require;

// Each array draws its own form, so good positions can meet bad triangles and the reverse.
VossicTriangleMeshView decode_view(const fuzz::TriangleSurface& s, ByteReader& in) {
  VossicTriangleMeshView view{};
  fuzz::lend_as(s.positions, fuzz::decode_form(in), view.positions, view.position_count);
  std::size_t indices = 0;
  fuzz::lend_as(s.triangles, fuzz::decode_form(in), view.triangles, indices);
  // The lent count is in indices but the view wants triangles, so an unchanged 12 becomes 4. A
  // count altered by the form is passed on undivided, which keeps a huge one huge.
  view.triangle_count = indices == s.triangles.size() ? s.triangles.size() / 3 : indices;
  return view;
}

// A successful result: all positions of both layers, three tetrahedra per face.
void check_result(VossicTetrahedralMesh* mesh, std::size_t positions, std::size_t faces, bool bounded, const char* call) {
  VossicTetrahedralMeshView out{};
  checked(vossic_tetrahedral_mesh_view(mesh, &out), "tetrahedral_mesh_view");
  // No faces: an empty mesh.
  require(out.position_count == (faces == 0 ? 0 : 2 * positions), "two layers of positions", call);
  // Two faces on 4 positions must give 8 positions and 6 tetrahedra.
  require(out.tetrahedron_count == 3 * faces, "three tetrahedra per face", call);
  fuzz::touch(out.positions, out.position_count * sizeof *out.positions, call);
  for (std::size_t i = 0; i < 4 * out.tetrahedron_count; ++i)
    require(out.tetrahedrons[i] < out.position_count, "tetrahedra name existing positions", call);
  // Input outside the normal ranges may overflow to infinity, so finite results are asked for only
  // when none was decoded.
  if (bounded)
    for (std::size_t i = 0; i < out.position_count; ++i) require(fuzz::finite(out.positions[i]), "finite positions", call);
  // Ends the handle, so callers must not use the mesh after this check.
  vossic_tetrahedral_mesh_destroy(mesh);
}

void extrude(ByteReader& in) {
  bool extreme = false;
  const fuzz::TriangleSurface s = fuzz::decode_surface(in, extreme);
  const VossicTriangleMeshView view = decode_view(s, in);
  // One time in sixteen the direction is any 32-bit value instead of 0 to 2.
  const VossicExtrusionDirection direction = in.below(16) == 0 ? in.u32() : in.below(3);
  const double thickness = in.number(-0.1, 1.0, extreme);
  VossicTetrahedralMesh* mesh = fuzz::sentinel<VossicTetrahedralMesh>();
  if (checked(vossic_extrude(&view, direction, thickness, &mesh), "extrude") != VOSSIC_STATUS_OK) {
    require(mesh == fuzz::sentinel<VossicTetrahedralMesh>(), "a failure writes no handle", "extrude");
    return;
  }
  // The counts come from the view as it was passed, since the array forms may have changed them
  // from the decoded surface.
  check_result(mesh, view.position_count, view.triangle_count, !extreme, "extrude");
}

void span_layers(ByteReader& in) {
  bool extreme = false;
  const fuzz::TriangleSurface first = fuzz::decode_surface(in, extreme);
  // The second layer: the first lifted, its faces rotated and reordered, or
  // something else entirely.
  fuzz::TriangleSurface second = first;
  const double lift = in.number(-1, 1, extreme);
  for (VossicVector3& p : second.positions) p.y += lift;
  const std::size_t faces = second.triangles.size() / 3;
  if (faces > 1 && in.below(2) == 0) {
    // The two picks may be the same face, and then the swap changes nothing.
    const std::size_t a = in.below(static_cast<std::uint32_t>(faces)), b = in.below(static_cast<std::uint32_t>(faces));
    for (int k = 0; k < 3; ++k) std::swap(second.triangles[3 * a + k], second.triangles[3 * b + k]);
  }
  if (faces > 0 && in.below(2) == 0) {  // start a face at another corner
    const std::size_t f = in.below(static_cast<std::uint32_t>(faces));
    // Corners (4, 7, 9) become (7, 9, 4): the same face with the same winding, only started
    // elsewhere.
    const std::uint32_t t = second.triangles[3 * f];
    second.triangles[3 * f] = second.triangles[3 * f + 1];
    second.triangles[3 * f + 1] = second.triangles[3 * f + 2];
    second.triangles[3 * f + 2] = t;
  }
  // Replaces all the edits above, though the bytes they read stay consumed.
  if (in.below(8) == 0) second = fuzz::decode_surface(in, extreme);
  // The views point into the two surfaces, so they are made only after the last edit; replacing
  // the second surface later would leave its view dangling.
  const VossicTriangleMeshView a = decode_view(first, in);
  const VossicTriangleMeshView b = decode_view(second, in);
  VossicTetrahedralMesh* mesh = fuzz::sentinel<VossicTetrahedralMesh>();
  if (checked(vossic_span_layers(&a, &b, &mesh), "span_layers") != VOSSIC_STATUS_OK) {
    require(mesh == fuzz::sentinel<VossicTetrahedralMesh>(), "a failure writes no handle", "span_layers");
    return;
  }
  // Success is measured against the first layer's counts alone.
  check_result(mesh, a.position_count, a.triangle_count, !extreme, "span_layers");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ByteReader in(data, size);
  // The first byte picks the call: even extrudes, odd spans. An empty input reads as 0 and
  // extrudes.
  if (in.below(2) == 0) extrude(in);
  else span_layers(in);
  return 0;
}
