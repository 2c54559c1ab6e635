// Surface verification and tetrahedral overlap on decoded meshes: documented
// statuses, nothing written on failure, issue records of documented kinds with
// their lists readable, and the same issues on a second run of the same input.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "array_records.hpp"
#include "byte_reader.hpp"
#include "host_checks.hpp"
#include "polygon_surfaces.hpp"
#include "tetrahedral_shapes.hpp"
#include "vossic.h"

namespace {

using fuzz::ByteReader;
using fuzz::checked;
using fuzz::require;

// The kind is unsigned and the documented kinds run from 0 without a gap, so this one upper bound
// covers the range. It has to grow with the list in vossic.h, or a newly added kind fails the
// check in issue_bytes.
constexpr std::uint32_t kLastIssueKind = 21;

struct Surface : fuzz::PolygonSurface {
  std::vector<VossicVector3> normals;
  std::vector<VossicVector2> uvs;
  std::vector<double> colours;
  // The number of sets asked for. The length of uvs may fall one entry short of it, so view_of
  // compares the two before passing a set count on.
  std::size_t uv_sets = 0;
  std::vector<VossicFaceHole> holes;
};

// Each read takes its value from the same input stream, so adding, dropping or reordering reads
// changes what an existing input decodes to.
Surface decode_surface(ByteReader& in, bool& extreme) {
  Surface s;
  if (in.below(2) == 0) fuzz::decode_quad_cube(in, extreme, s);
  else fuzz::decode_polygon_soup(in, extreme, 10, s);
  if (!s.positions.empty() && in.below(4) == 0)
    s.positions[in.below(static_cast<std::uint32_t>(s.positions.size()))].x = in.number(-2, 2, extreme);
  const std::size_t corner_count = s.corners.size();
  if (in.below(4) == 0) s.normals.assign(corner_count, {0, 0, 1});
  s.uv_sets = in.below(4);
  // Pairs are stored set after set: 2 sets on 24 corners give 48 pairs, with set 1 starting at
  // index 24. The braces fix the order of the reads, x before y.
  for (std::size_t i = 0; i < s.uv_sets * corner_count; ++i) s.uvs.push_back({in.number(-1, 1, extreme), in.number(-1, 1, extreme)});
  if (in.below(8) == 0 && !s.uvs.empty()) s.uvs.pop_back();  // a set one entry short
  if (in.below(4) == 0) s.colours.assign(4 * corner_count, 0.5);
  const std::uint32_t holes = in.below(3);
  // The values are not fitted to the surface, so a hole may be empty or name a missing face, which
  // the library has to refuse with a status.
  for (std::uint32_t h = 0; h < holes; ++h) s.holes.push_back({in.below(8), in.below(8), in.below(8)});
  return s;
}

// The view borrows the arrays of s, which must outlive it and stay unmodified. The set count never
// claims more pairs than are stored: with 2 sets on 24 corners and one pair dropped, 47 / 24
// leaves 1 set.
VossicSurfaceMeshView view_of(const Surface& s, ByteReader& in) {
  VossicSurfaceMeshView view{};
  fuzz::lend_as(s.positions, fuzz::decode_form(in), view.positions, view.position_count);
  fuzz::lend_as(s.sizes, fuzz::decode_form(in), view.polygon_sizes, view.polygon_size_count);
  fuzz::lend_as(s.corners, fuzz::decode_form(in), view.polygon_vertices, view.polygon_vertex_count);
  view.normals = s.normals.data();
  view.normal_count = s.normals.size();
  view.uvs = s.uvs.empty() ? nullptr : s.uvs.data();
  // The UV array holds uv_sets whole sets unless one entry was dropped.
  view.uv_set_count = s.uvs.size() == s.uv_sets * s.corners.size() ? s.uv_sets : (s.corners.empty() ? 0 : s.uvs.size() / s.corners.size());
  view.colours = s.colours.data();
  view.colour_count = s.colours.size() / 4;
  return view;
}

// The issues as comparable bytes: every field but the list pointers, then the
// list contents (all read, so a short list is caught).
std::vector<unsigned char> issue_bytes(const VossicMeshIssueList* list) {
  const VossicMeshIssue* issues = nullptr;
  std::size_t count = 0;
  checked(vossic_mesh_issue_list_issues(list, &issues, &count), "mesh_issue_list_issues");
  std::vector<unsigned char> bytes;
  const auto add = [&](const void* p, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    bytes.insert(bytes.end(), b, b + n);
  };
  for (std::size_t i = 0; i < count; ++i) {
    const VossicMeshIssue& issue = issues[i];
    require(issue.kind <= kLastIssueKind, "a documented issue kind", "verify_surface");
    // Copies 61 bytes: fifteen 32-bit fields and the flag. Bytes 61 to 63 are padding with no
    // promised value, and comparing them could report a difference between equal issues.
    add(&issue, offsetof(VossicMeshIssue, island_flag) + 1);
    // Relies on distance to corner_angle being five adjacent doubles. The pointers after them are
    // left out because two lists hold their arrays at different addresses.
    add(&issue.distance, 5 * sizeof(double));
    add(issue.coincident_vertices, issue.coincident_vertex_count * sizeof(std::uint32_t));
    // An index edge is two vertex indices, so 3 edges add 24 bytes.
    add(issue.index_edges, 2 * issue.index_edge_count * sizeof(std::uint32_t));
    add(issue.islands, issue.island_count * sizeof(std::uint32_t));
  }
  return bytes;
}

void verify(ByteReader& in) {
  bool extreme = false;
  const Surface s = decode_surface(in, extreme);
  const VossicSurfaceMeshView view = view_of(s, in);
  VossicMeshChecks checks;
  // Sets every field first, since only some are overridden below.
  vossic_mesh_checks_default(&checks);
  if (in.below(4) == 0) checks.minimum_angle = in.number(0, 90, extreme);
  if (in.below(4) == 0) checks.degeneracy_tolerance = in.number(0, 0.5, extreme);
  if (in.below(4) == 0) checks.planarity_tolerance = in.number(0, 1, extreme);
  // Yields 0, 1 or 2. The 2 exercises the rule that any non-zero byte is true.
  checks.has_uv_tolerance = in.u8() % 3;
  if (checks.has_uv_tolerance) checks.uv_tolerance = in.number(0, 1, extreme);
  checks.check_uvs = in.u8() % 3;
  checks.report_concave_faces = in.u8() % 3;
  checks.expect_closed = in.u8() % 3;
  // Occasionally passes an arbitrary code, as values above 2 must be refused.
  checks.self_intersection_check = in.below(16) == 0 ? in.u32() : in.below(3);
  const VossicFaceHole* holes = nullptr;
  std::size_t hole_count = 0;
  fuzz::lend_as(s.holes, fuzz::decode_form(in), holes, hole_count);

  // Starts from a recognisable non-null value, so that a write during a failed call shows up.
  VossicMeshIssueList* first = fuzz::sentinel<VossicMeshIssueList>();
  if (checked(vossic_verify_surface(&view, holes, hole_count, &checks, &first), "verify_surface") != VOSSIC_STATUS_OK) {
    require(first == fuzz::sentinel<VossicMeshIssueList>(), "a failure writes no handle", "verify_surface");
    return;
  }
  VossicMeshIssueList* second = nullptr;
  checked(vossic_verify_surface(&view, holes, hole_count, &checks, &second), "verify_surface");
  // Both handles must still be alive here, because issue_bytes reads lists that they own.
  require(issue_bytes(first) == issue_bytes(second), "the same issues on every run", "verify_surface");
  vossic_mesh_issue_list_destroy(first);
  vossic_mesh_issue_list_destroy(second);
}

void overlap(ByteReader& in) {
  bool extreme = false;
  const fuzz::TetrahedralShape a = fuzz::decode_shape(in, extreme);
  const fuzz::TetrahedralShape b = fuzz::decode_shape(in, extreme);
  const VossicTetrahedralMeshView va = fuzz::decode_view(a, in), vb = fuzz::decode_view(b, in);
  // 0xAA is neither 0 nor 1, so an untouched byte cannot pass for an answer. If the swapped call
  // failed, its 0xAA would also break the symmetry check.
  std::uint8_t answer = 0xAA, swapped = 0xAA, self = 0xAA;
  if (checked(vossic_meshes_intersect(&va, &vb, &answer), "meshes_intersect") != VOSSIC_STATUS_OK) {
    require(answer == 0xAA, "a failure writes nothing", "meshes_intersect");
    return;
  }
  require(answer <= 1, "a one-byte boolean", "meshes_intersect");
  checked(vossic_meshes_intersect(&vb, &va, &swapped), "meshes_intersect");
  require(swapped == answer, "overlap is symmetric", "meshes_intersect");
  // A mesh of tetrahedra with volume overlaps itself.
  if (checked(vossic_meshes_intersect(&va, &va, &self), "meshes_intersect") == VOSSIC_STATUS_OK && !extreme) {
    bool has_volume = false;
    for (std::size_t t = 0; t < a.tetrahedron_count(); ++t)
      has_volume = has_volume || std::fabs(fuzz::orientation(a.positions.data(), &a.tetrahedrons[4 * t])) > 1e-6;
    // Only a mesh with volume is held to an answer, as flat tetrahedra do not count as
    // overlapping.
    if (has_volume) require(self == 1, "a mesh with volume overlaps itself", "meshes_intersect");
  }
}

}  // namespace

// The first read picks the target, and the rest of the input feeds it; two of the three values
// lead to verify.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ByteReader in(data, size);
  if (in.below(3) != 0) verify(in);
  else overlap(in);
  return 0;
}
