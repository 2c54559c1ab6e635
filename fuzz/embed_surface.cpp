// Embedding decoded surfaces in small tetrahedral meshes, then deforming them
// with arbitrary states: documented statuses, nothing written on failure (a
// deformed surface keeps its contents), and on success views whose counts
// agree with each other and with the input.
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

// The deformed surface's arrays as bytes, every one read.
std::vector<unsigned char> deformed_bytes(const VossicDeformedSurface* deformed) {
  VossicDeformedSurfaceView out{};
  checked(vossic_deformed_surface_view(deformed, &out), "deformed_surface_view");
  std::vector<unsigned char> bytes;
  // Touching comes first, so that AddressSanitizer reports a short array here. An empty array is
  // skipped because its pointer may be null.
  const auto add = [&](const void* p, std::size_t n) {
    fuzz::touch(p, n, "deformed_surface_view");
    if (n) bytes.insert(bytes.end(), static_cast<const unsigned char*>(p), static_cast<const unsigned char*>(p) + n);
  };
  // Counts are in vectors of three floats, so 10 positions make 10 * 3 * 4 = 120 bytes. The hidden
  // flags below take one byte each.
  add(out.positions, 3 * out.position_count * sizeof(float));
  add(out.normals, 3 * out.normal_count * sizeof(float));
  add(out.hidden, out.hidden_count);
  return bytes;
}

void check_embedding(const VossicSurfaceEmbedding* embedding, const VossicSurfaceMeshView& surface) {
  VossicSurfaceEmbeddingView v{};
  checked(vossic_surface_embedding_view(embedding, &v), "surface_embedding_view");
  const char* call = "embed_surface";
  std::size_t corners = 0;
  // Sizes 3 and 4 must come with exactly 7 corner indices; the per-corner checks below build on
  // that total.
  for (std::size_t p = 0; p < v.polygon_size_count; ++p) corners += v.polygon_sizes[p];
  require(corners == v.polygon_vertex_count, "polygon sizes add up to the corners", call);
  for (std::size_t i = 0; i < v.polygon_vertex_count; ++i) require(v.polygon_vertices[i] < v.position_count, "corners name vertices", call);
  require(v.corner_flag_count == v.polygon_vertex_count, "flags per corner", call);
  require(v.polygon_source_count == v.polygon_size_count, "a source per polygon", call);
  // A source of -1 is accepted besides the input polygon indices. The count is cast to a signed
  // type because in an unsigned comparison -1 would turn into a huge number and fail.
  for (std::size_t p = 0; p < v.polygon_source_count; ++p)
    require(v.polygon_sources[p] >= -1 && v.polygon_sources[p] < static_cast<std::int64_t>(surface.polygon_size_count), "sources are input polygons", call);
  // Weights are counted in groups of four, one group per vertex, which is why the loops over them
  // run to four times the count.
  require(v.vertex_tetrahedron_count == v.position_count && v.vertex_weight_count == v.position_count, "a tetrahedron and weights per vertex", call);
  require(v.normal_count == 0 || v.normal_count == v.polygon_vertex_count, "normals per corner", call);
  require(v.colour_count == 0 || v.colour_count == v.polygon_vertex_count, "colours per corner", call);
  // The sets are multiplied by the corners: 2 sets over 7 corners are 14 entries to read.
  fuzz::touch(v.uvs, v.uv_set_count * v.polygon_vertex_count * sizeof *v.uvs, call);
  fuzz::touch(v.normal_weights, 4 * v.normal_weight_count * sizeof(double), call);
  fuzz::touch(v.brick_tetrahedrons, v.brick_tetrahedron_count * sizeof(std::uint32_t), call);
  fuzz::touch(v.vertex_cell_tetrahedrons, v.vertex_cell_tetrahedron_count * sizeof(std::uint32_t), call);
  for (std::size_t i = 0; i < v.position_count; ++i) require(fuzz::finite(v.positions[i]), "finite rest positions", call);
  // Raw-bit coordinates too: a success never carries weights beyond the double range.
  for (std::size_t i = 0; i < 4 * v.vertex_weight_count; ++i) require(std::isfinite(v.vertex_weights[i]), "finite weights", call);
  for (std::size_t i = 0; i < 4 * v.normal_weight_count; ++i) require(std::isfinite(v.normal_weights[i]), "finite normal weights", call);
}

// Makes the state of tetrahedron t by moving each rest corner on its own, so the element is
// distorted and not just carried along.
VossicTetrahedronState decode_state(const fuzz::TetrahedralShape& rest, std::size_t t, ByteReader& in, bool& extreme) {
  VossicTetrahedronState s{};
  for (int k = 0; k < 4; ++k) {
    // The caller may ask for one tetrahedron too many, and a decoded index may name no position.
    // Such corners start from the origin: with 24 indices, t = 6 begins at index 24 and finds
    // none.
    const bool has = 4 * t + k < rest.tetrahedrons.size() && rest.tetrahedrons[4 * t + k] < rest.positions.size();
    const VossicVector3 p = has ? rest.positions[rest.tetrahedrons[4 * t + k]] : VossicVector3{0, 0, 0};
    // A shift of 0.5 moves the corner by (0.5, 0, -0.5); about half of the corners stay at rest.
    const double shift = in.below(2) ? in.number(-1, 1, extreme) : 0.0;
    s.corners[k] = {p.x + shift, p.y, p.z - shift};
  }
  s.island = in.below(3);
  // One time in eight all 32 bits are arbitrary; otherwise only the low four can be set.
  s.flags = in.below(8) == 0 ? in.u32() : in.below(16);
  return s;
}

// The order of the reads from the input is its format: a read added or moved here changes what the
// later bytes of every saved input mean.
void embed(ByteReader& in) {
  bool extreme = false;
  const fuzz::TetrahedralShape rest = in.below(2) ? fuzz::box_shape({-1, -1, -1}, 1.0, 2, 2, 2) : fuzz::decode_shape(in, extreme);
  const VossicTetrahedralMeshView rest_view = fuzz::decode_view(rest, in);

  const fuzz::PolygonSurface s = fuzz::decode_polygons(in, extreme);
  VossicSurfaceMeshView surface{};
  const VossicPolygonMeshView polygons = fuzz::polygon_view(s, in);
  surface.positions = polygons.positions, surface.position_count = polygons.position_count;
  surface.polygon_sizes = polygons.polygon_sizes, surface.polygon_size_count = polygons.polygon_size_count;
  surface.polygon_vertices = polygons.polygon_vertices, surface.polygon_vertex_count = polygons.polygon_vertex_count;
  // Counted from the decoded surface and not from the view, so the sizes below match what the
  // vectors really hold.
  const std::size_t corners = s.corners.size();
  std::vector<VossicVector3> normals(in.below(4) == 0 ? corners : 0, VossicVector3{0, 0, 1});
  // Zero, one or two sets in one array: 7 corners with 2 sets give 14 entries, and 14 / 7 recovers
  // the 2 below. The division is guarded for a surface without corners.
  std::vector<VossicVector2> uvs(in.below(3) * corners, VossicVector2{0.25, 0.5});
  std::vector<double> colours(in.below(4) == 0 ? 4 * corners : 0, 0.5);
  surface.normals = normals.data(), surface.normal_count = normals.size();
  surface.uvs = uvs.empty() ? nullptr : uvs.data(), surface.uv_set_count = corners ? uvs.size() / corners : 0;
  surface.colours = colours.data(), surface.colour_count = colours.size() / 4;

  VossicEmbedParameters parameters{};
  parameters.clip_mode = in.below(16) == 0 ? in.u32() : in.below(4);
  parameters.uv_scale = in.number(0, 4, extreme);
  // Both live outside the branch because the parameters keep a pointer to the view, and the view
  // one to the shape's arrays, until the embedding call.
  fuzz::PolygonSurface cage_shape;
  VossicPolygonMeshView cage{};
  if (in.below(4) == 0) {
    cage_shape = fuzz::decode_polygons(in, extreme);
    cage = fuzz::polygon_view(cage_shape, in);
    parameters.splinter_cage = &cage;
  }

  VossicSurfaceEmbedding* embedding = fuzz::sentinel<VossicSurfaceEmbedding>();
  if (checked(vossic_embed_surface(&rest_view, &surface, &parameters, &embedding), "embed_surface") != VOSSIC_STATUS_OK) {
    require(embedding == fuzz::sentinel<VossicSurfaceEmbedding>(), "a failure writes no handle", "embed_surface");
    return;
  }
  check_embedding(embedding, surface);

  // One deformed surface serves all rounds, so a later round meets the contents that an earlier
  // success left behind.
  VossicDeformedSurface* deformed = nullptr;
  checked(vossic_deformed_surface_create(&deformed), "deformed_surface_create");
  for (std::uint32_t round = 1 + in.below(3); round > 0; --round) {
    std::size_t count = rest_view.tetrahedron_count;
    // One time in eight the count is off by one: 5 becomes 6 or 4. Subtracting the comparison
    // keeps a count of 0 from wrapping around.
    if (in.below(8) == 0) count = in.below(2) ? count + 1 : count - (count > 0);
    std::vector<VossicTetrahedronState> states;
    for (std::size_t t = 0; t < count; ++t) states.push_back(decode_state(rest, t, in, extreme));
    VossicAffineTransform transform{{1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}};
    if (in.below(4) == 0)
      for (double& x : transform.linear) x = in.number(-2, 2, extreme);
    VossicDeformOptions options{static_cast<std::uint8_t>(in.u8() % 3), static_cast<std::uint8_t>(in.u8() % 3)};
    // Must be taken before the call, as it is what a failed deform is compared with. In the first
    // round it is the state of a newly created surface.
    const std::vector<unsigned char> before = deformed_bytes(deformed);
    if (checked(vossic_surface_embedding_deform(embedding, states.data(), states.size(), &transform, &options, deformed),
                "surface_embedding_deform") != VOSSIC_STATUS_OK) {
      require(deformed_bytes(deformed) == before, "a failure keeps the deformed surface", "surface_embedding_deform");
      continue;
    }
    VossicDeformedSurfaceView out{};
    checked(vossic_deformed_surface_view(deformed, &out), "deformed_surface_view");
    VossicSurfaceEmbeddingView v{};
    checked(vossic_surface_embedding_view(embedding, &v), "surface_embedding_view");
    require(out.position_count == v.position_count, "a position per vertex", "surface_embedding_deform");
    require(out.hidden_count == v.polygon_size_count, "a hidden flag per polygon", "surface_embedding_deform");
    require(out.normal_count == v.normal_count, "a normal per corner normal", "surface_embedding_deform");
    for (std::size_t i = 0; i < out.hidden_count; ++i) require(out.hidden[i] <= 1, "hidden is 0 or 1", "surface_embedding_deform");
    // The bytes are dropped; the call is made for its reads of every lent array.
    deformed_bytes(deformed);
  }
  vossic_deformed_surface_destroy(deformed);
  vossic_surface_embedding_destroy(embedding);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ByteReader in(data, size);
  embed(in);
  return 0;
}
