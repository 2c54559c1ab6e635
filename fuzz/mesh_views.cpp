// Arbitrary mesh records (sizes, indices, holes; NULL, misaligned and oversized
// arrays) through every reader and query that needs no scene. After each call:
// a documented status with a message on failure, nothing written through an
// out-pointer on failure, and lent results as long and as valid as promised.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "array_records.hpp"
#include "byte_reader.hpp"
#include "host_checks.hpp"
#include "tetrahedral_shapes.hpp"
#include "vossic.h"

namespace {

using fuzz::ByteReader;
using fuzz::decode_view;
using fuzz::checked;
using fuzz::require;

// Picks what a reader gets in place of a good handle: NULL for one draw in eight, an address one
// byte past the real one for another, and the real handle otherwise. The result may go only to
// calls that are expected to check it; the caller keeps the real pointer for destruction.
template <class Handle>
const Handle* odd_handle(const Handle* real, ByteReader& in) {
  switch (in.below(8)) {
    case 0: return nullptr;
    case 1: return reinterpret_cast<const Handle*>(reinterpret_cast<std::uintptr_t>(real) + 1);
    default: return real;
  }
}

// Goes through the whole life of a face-mask handle: create, read, destroy. An early return after
// a failed creation is needed because the pointer still holds the sentinel, which must be neither
// read nor destroyed.
void boundary_faces(const fuzz::TetrahedralShape& shape, ByteReader& in) {
  const VossicTetrahedralMeshView view = decode_view(shape, in);
  VossicBoundaryFaces* faces = fuzz::sentinel<VossicBoundaryFaces>();
  // Drawn in a statement of its own because the result is needed twice: for the out-argument, and
  // in effect afterwards, since a success with a NULL out-pointer would leave the sentinel to be
  // used as a handle.
  const bool null_out = in.below(16) == 0;
  const VossicStatus status = checked(vossic_boundary_faces(in.below(16) ? &view : nullptr, null_out ? nullptr : &faces), "boundary_faces");
  if (status != VOSSIC_STATUS_OK) {
    require(faces == fuzz::sentinel<VossicBoundaryFaces>(), "a failure writes no handle", "boundary_faces");
    return;
  }
  const std::uint8_t* masks = fuzz::sentinel<const std::uint8_t>();
  std::size_t count = 0xBAD;
  const VossicBoundaryFaces* asked = odd_handle(faces, in);
  if (checked(vossic_boundary_faces_masks(asked, &masks, &count), "boundary_faces_masks") == VOSSIC_STATUS_OK) {
    require(count == view.tetrahedron_count, "one mask per tetrahedron", "boundary_faces_masks");
    // Each of the four faces has one bit, so 15 is the largest mask. Reading every entry also
    // shows that the lent array really spans the promised count.
    for (std::size_t i = 0; i < count; ++i) require(masks[i] < 16, "four face bits", "boundary_faces_masks");
  } else {
    require(count == 0xBAD, "a failure writes no count", "boundary_faces_masks");
  }
  // Destroys the handle that was created, not the possibly odd one in asked, so the refused reads
  // release it too.
  vossic_boundary_faces_destroy(faces);
}

void material_regions(const fuzz::TetrahedralShape& shape, ByteReader& in, bool& extreme) {
  const VossicTetrahedralMeshView view = decode_view(shape, in);
  // Regions: closed polygon surfaces of a few polygons, or arbitrary ones.
  const std::uint32_t region_count = in.below(3);
  // The regions borrow these arrays, so all three must outlive the query. Each inner vector is
  // filled completely before it is lent, because a later push_back could move its storage.
  std::vector<std::vector<VossicVector3>> positions(region_count);
  std::vector<std::vector<std::uint32_t>> sizes(region_count), corners(region_count);
  std::vector<VossicMaterialRegion> regions(region_count);
  for (std::uint32_t r = 0; r < region_count; ++r) {
    const std::uint32_t points = in.below(9);
    for (std::uint32_t i = 0; i < points; ++i)
      positions[r].push_back({in.number(-3, 3, extreme), in.number(-3, 3, extreme), in.number(-3, 3, extreme)});
    const std::uint32_t polygons = in.below(7);
    for (std::uint32_t p = 0; p < polygons; ++p) {
      const std::uint32_t size = in.below(6);
      // One draw in sixteen records a corner more than is supplied: a size of 3 is stored as 4
      // while three corners are added, so the sizes no longer add up to the corner count.
      sizes[r].push_back(in.below(16) == 0 ? size + 1 : size);
      // With 4 points the indices run from 0 to 5, so 4 and 5 name no position. Adding 2 also
      // keeps the bound above zero when there are no points.
      for (std::uint32_t k = 0; k < size; ++k) corners[r].push_back(in.below(points + 2));
    }
    VossicPolygonMeshView& mesh = regions[r].mesh;
    fuzz::lend_as(positions[r], fuzz::decode_form(in), mesh.positions, mesh.position_count);
    fuzz::lend_as(sizes[r], fuzz::decode_form(in), mesh.polygon_sizes, mesh.polygon_size_count);
    fuzz::lend_as(corners[r], fuzz::decode_form(in), mesh.polygon_vertices, mesh.polygon_vertex_count);
    VossicAffineTransform& t = regions[r].transform;
    for (double& v : t.linear) v = 0.0;
    // Entries 0, 4 and 8 are the diagonal of the 3x3 matrix, so the transform starts as the
    // identity. The draws below may then replace a single linear entry with raw bits and a single
    // translation component.
    t.linear[0] = t.linear[4] = t.linear[8] = 1.0;
    for (double& v : t.translation) v = 0.0;
    if (in.below(4) == 0) t.linear[in.below(9)] = in.raw_double();
    if (in.below(4) == 0) t.translation[in.below(3)] = in.number(-3, 3, extreme);
  }
  const VossicMaterialRegion* list = nullptr;
  std::size_t count = 0;
  fuzz::lend_as(regions, fuzz::decode_form(in), list, count);
  VossicMaterialRegionIndices* indices = fuzz::sentinel<VossicMaterialRegionIndices>();
  const VossicStatus status = checked(vossic_material_region_indices(&view, list, count, &indices), "material_region_indices");
  if (status != VOSSIC_STATUS_OK) {
    require(indices == fuzz::sentinel<VossicMaterialRegionIndices>(), "a failure writes no handle", "material_region_indices");
    return;
  }
  const std::uint32_t* values = nullptr;
  std::size_t value_count = 0;
  checked(vossic_material_region_indices_values(indices, &values, &value_count), "material_region_indices_values");
  require(value_count == view.tetrahedron_count, "one value per tetrahedron", "material_region_indices_values");
  // Zero is a legal value beside the region numbers, so the upper bound is inclusive: two regions
  // allow 0, 1 and 2.
  for (std::size_t i = 0; i < value_count; ++i) require(values[i] <= count, "0 or a region number", "material_region_indices_values");
  // Comes after the last look at values, which is lent by this handle.
  vossic_material_region_indices_destroy(indices);
}

// One mesh written another way: the same point sets, so the same answer.
struct RewrittenMesh {
  std::vector<VossicVector3> positions;
  std::vector<std::uint32_t> tetrahedrons;
  // The view borrows both vectors, so the mesh must stay alive and unchanged while it is used.
  // Eight indices make two tetrahedra.
  VossicTetrahedralMeshView view() const { return {positions.data(), positions.size(), tetrahedrons.data(), tetrahedrons.size() / 4}; }
};

// How both meshes are placed (mirror, cycle of the axes, shift) and how each
// numbers its corners and tetrahedra (a corner permutation, reversed order).
struct Rewriting {
  std::uint32_t placement = 0;
  VossicVector3 shift{0, 0, 0};
  std::uint32_t first_permutation = 0;
  std::uint32_t second_permutation = 0;
  bool reversed = false;
};

// Negating or cycling coordinates never rounds, so placements 1 and 2 need no check beforehand.
// The shift can round, which is why the caller tests it first.
VossicVector3 placed(VossicVector3 p, const Rewriting& r) {
  switch (r.placement) {
    case 1: return {-p.x, p.y, p.z};
    case 2: return {p.y, p.z, p.x};
    case 3: return {p.x + r.shift.x, p.y + r.shift.y, p.z + r.shift.z};
    default: return p;
  }
}

// A shift keeps the point sets only when every shifted coordinate is exact.
bool shift_is_exact(const VossicTetrahedralMeshView& m, VossicVector3 s) {
  for (std::size_t i = 0; i < m.position_count; ++i) {
    const VossicVector3 p = m.positions[i];
    // A NaN coordinate differs from itself, so a single one makes the result false and the shift
    // is dropped.
    if ((p.x + s.x) - s.x != p.x || (p.y + s.y) - s.y != p.y || (p.z + s.z) - s.z != p.z) return false;
  }
  return true;
}

// Reads the view's arrays directly, so it may be called only for a mesh the library has accepted.
// Positions keep their order, which keeps the old indices valid.
RewrittenMesh rewritten(const VossicTetrahedralMeshView& m, const Rewriting& r, std::uint32_t permutation) {
  // Rows 1, 2 and 4 are odd permutations and reverse a tetrahedron's orientation; rows 0, 3 and 5
  // keep it.
  static const int orders[6][4] = {{0, 1, 2, 3}, {1, 0, 2, 3}, {1, 2, 3, 0}, {3, 2, 1, 0}, {2, 0, 3, 1}, {0, 3, 1, 2}};
  RewrittenMesh result;
  for (std::size_t i = 0; i < m.position_count; ++i) result.positions.push_back(placed(m.positions[i], r));
  for (std::size_t t = 0; t < m.tetrahedron_count; ++t) {
    // With three tetrahedra and reversed set, t = 0 reads source 2, whose corners are entries 8 to
    // 11. An empty mesh never reaches the subtraction.
    const std::size_t source = r.reversed ? m.tetrahedron_count - 1 - t : t;
    for (const int corner : orders[permutation % 6]) result.tetrahedrons.push_back(m.tetrahedrons[4 * source + corner]);
  }
  return result;
}

void meshes_intersect(const fuzz::TetrahedralShape& first, ByteReader& in, bool& extreme) {
  const fuzz::TetrahedralShape second = fuzz::decode_shape(in, extreme);
  const VossicTetrahedralMeshView a = decode_view(first, in);
  const VossicTetrahedralMeshView b = decode_view(second, in);
  // Neither 0 nor 1, so an answer that was never written cannot pass for a boolean.
  std::uint8_t answer = 0xAA;
  const bool null_out = in.below(16) == 0;
  const VossicStatus status = checked(vossic_meshes_intersect(&a, &b, null_out ? nullptr : &answer), "meshes_intersect");
  if (status != VOSSIC_STATUS_OK) {
    require(answer == 0xAA, "a failure writes nothing", "meshes_intersect");
    return;
  }
  require(answer == 0 || answer == 1, "a one-byte boolean", "meshes_intersect");
  // The answer belongs to the two point sets: swapped, turned over,
  // renumbered, mirrored, with the axes cycled or shifted by an exact vector
  // it stays (seeds *sliver*, *edge-slab*, overlap-overflowing-coordinates).
  Rewriting r;
  r.placement = in.below(4);
  // The x shift lies between -256 and 248 and is a multiple of 1/16; y and z are fixed small
  // integers.
  r.shift = {std::ldexp(static_cast<double>(in.below(64)) - 32.0, static_cast<int>(in.below(8)) - 4), 3.0, -5.0};
  // Both meshes must pass, since moving only one would change the overlap. Otherwise the placement
  // falls back to none and the renumbering is still tested.
  if (r.placement == 3 && !(shift_is_exact(a, r.shift) && shift_is_exact(b, r.shift))) r.placement = 0;
  r.first_permutation = in.below(6);
  r.second_permutation = in.below(6);
  r.reversed = in.below(2) == 1;
  // Placement and order are shared by both meshes, while each gets its own corner permutation.
  const RewrittenMesh a2 = rewritten(a, r, r.first_permutation);
  const RewrittenMesh b2 = rewritten(b, r, r.second_permutation);
  const VossicTetrahedralMeshView a2_view = a2.view(), b2_view = b2.view();
  std::uint8_t swapped = 0xAA;
  checked(vossic_meshes_intersect(&b2_view, &a2_view, &swapped), "meshes_intersect");
  // Also catches a refusal of the rewritten pair: swapped would keep 0xAA, while answer is known
  // to be 0 or 1.
  require(swapped == answer, "overlap does not depend on numbering or placement", "meshes_intersect");
}

void small_queries(ByteReader& in, bool& extreme) {
  std::vector<VossicPlane> planes(in.below(5));
  for (VossicPlane& p : planes) p = {in.number(-1, 1, extreme), in.number(-1, 1, extreme), in.number(-1, 1, extreme), in.number(-2, 2, extreme)};
  VossicConvexRegion region{};
  fuzz::lend_as(planes, fuzz::decode_form(in), region.planes, region.plane_count);
  std::uint8_t inside = 0xAA;
  const VossicVector3 point{in.number(-2, 2, extreme), in.number(-2, 2, extreme), in.number(-2, 2, extreme)};
  if (checked(vossic_convex_region_contains(&region, point, &inside), "convex_region_contains") == VOSSIC_STATUS_OK)
    require(inside <= 1, "a one-byte boolean", "convex_region_contains");
  else
    require(inside == 0xAA, "a failure writes nothing", "convex_region_contains");

  VossicTetrahedronState state{};
  for (VossicVector3& c : state.corners) c = {in.number(-2, 2, extreme), in.number(-2, 2, extreme), in.number(-2, 2, extreme)};
  // Faces run from 0 to 3, so 4 and 5 exercise the refusal.
  const std::uint32_t face = in.below(6);
  VossicVector3 out{7, 7, 7};
  if (checked(vossic_tetrahedron_state_face_normal(&state, face, &out), "face_normal") != VOSSIC_STATUS_OK)
    require(out.x == 7 && out.y == 7 && out.z == 7, "a failure writes nothing", "face_normal");
  else if (!extreme)
    require(fuzz::finite(out), "a finite normal", "face_normal");
  // Only the status is checked here, as out may already hold the normal.
  checked(vossic_tetrahedron_state_face_centroid(&state, face, &out), "face_centroid");

  std::uint32_t corners[3];
  checked(vossic_face_corners(in.u32() % 8, corners), "face_corners");

  // Presets by index and by a name made of input bytes.
  const char* name = nullptr;
  VossicMaterialParameters parameters;
  if (checked(vossic_material_preset(in.u8(), &name, &parameters), "material_preset") == VOSSIC_STATUS_OK) {
    require(name != nullptr, "a preset has a name", "material_preset");
    checked(vossic_material_preset_find(name, &parameters), "material_preset_find");
  }
  // Up to 11 bytes, any of which may be zero. The lookup takes a C string, so the bytes 'a', 0,
  // 'b' ask for the name "a".
  std::string typed(in.below(12), 'a');
  for (char& c : typed) c = static_cast<char>(in.u8());
  checked(vossic_material_preset_find(typed.c_str(), &parameters), "material_preset_find");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ByteReader in(data, size);
  // Shared by all calls of one input and not reset between them, so an extreme number in an early
  // shape also turns off the finite-normal check in later calls.
  bool extreme = false;
  for (int calls = 0; calls < 8 && !in.done(); ++calls) {
    // Decoded before the choice of call, even for the small queries that ignore it. Moving it
    // would change what the bytes of saved inputs mean.
    const fuzz::TetrahedralShape shape = fuzz::decode_shape(in, extreme);
    switch (in.below(4)) {
      case 0: boundary_faces(shape, in); break;
      case 1: material_regions(shape, in, extreme); break;
      case 2: meshes_intersect(shape, in, extreme); break;
      default: small_queries(in, extreme); break;
    }
  }
  return 0;
}
