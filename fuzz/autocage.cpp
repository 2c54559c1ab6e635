// Automatic cages around decoded polygon surfaces: documented statuses,
// nothing written on failure, and on success a closed triangle mesh whose
// triangles name existing, finite positions and that holds every corner of
// every polygon; the same cage on a second run.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "array_records.hpp"
#include "byte_reader.hpp"
#include "host_checks.hpp"
#include "polygon_surfaces.hpp"
#include "vossic.h"

namespace {

using fuzz::ByteReader;
using fuzz::checked;
using fuzz::require;

// The winding number of the cage about q, from the solid angles of its
// triangles: 1 inside a closed outward cage, 0 outside.
double winding(const VossicTriangleMeshView& cage, const VossicVector3& q) {
  double total = 0.0;
  for (std::size_t t = 0; t < cage.triangle_count; ++t) {
    double v[3][3];
    double length[3];
    for (int k = 0; k < 3; ++k) {
      const VossicVector3& p = cage.positions[cage.triangles[3 * t + k]];
      v[k][0] = p.x - q.x, v[k][1] = p.y - q.y, v[k][2] = p.z - q.z;
      length[k] = std::sqrt(v[k][0] * v[k][0] + v[k][1] * v[k][1] + v[k][2] * v[k][2]);
    }
    const auto dot = [&](int i, int j) { return v[i][0] * v[j][0] + v[i][1] * v[j][1] + v[i][2] * v[j][2]; };
    const double det = v[0][0] * (v[1][1] * v[2][2] - v[1][2] * v[2][1]) - v[0][1] * (v[1][0] * v[2][2] - v[1][2] * v[2][0]) +
                       v[0][2] * (v[1][0] * v[2][1] - v[1][1] * v[2][0]);
    const double den = length[0] * length[1] * length[2] + dot(0, 1) * length[2] + dot(0, 2) * length[1] + dot(1, 2) * length[0];
    total += 2.0 * std::atan2(det, den);
  }
  return total / (4.0 * 3.14159265358979323846);
}

std::vector<unsigned char> cage_bytes(VossicTriangleMesh* cage, bool bounded, const VossicPolygonMeshView& input) {
  VossicTriangleMeshView out{};
  checked(vossic_triangle_mesh_view(cage, &out), "triangle_mesh_view");
  require(out.triangle_count >= 4, "a closed cage has four triangles or more", "autocage");
  for (std::size_t i = 0; i < 3 * out.triangle_count; ++i)
    require(out.triangles[i] < out.position_count, "triangles name existing positions", "autocage");
  if (bounded)
    for (std::size_t i = 0; i < out.position_count; ++i) require(fuzz::finite(out.positions[i]), "finite positions", "autocage");
  if (bounded) {
    // Every corner of a polygon of three or more corners lies inside.
    std::size_t start = 0;
    for (std::size_t p = 0; p < input.polygon_size_count; start += input.polygon_sizes[p++]) {
      if (input.polygon_sizes[p] < 3) continue;
      for (std::size_t c = start; c < start + input.polygon_sizes[p]; ++c)
        require(std::fabs(winding(out, input.positions[input.polygon_vertices[c]]) - 1.0) < 1e-3,
                "the cage holds every polygon", "autocage");
    }
  }
  std::vector<unsigned char> bytes(out.position_count * sizeof *out.positions + 3 * out.triangle_count * sizeof(std::uint32_t));
  if (out.position_count) std::memcpy(bytes.data(), out.positions, out.position_count * sizeof *out.positions);
  if (out.triangle_count)
    std::memcpy(bytes.data() + out.position_count * sizeof *out.positions, out.triangles, 3 * out.triangle_count * sizeof(std::uint32_t));
  vossic_triangle_mesh_destroy(cage);
  return bytes;
}

void autocage(ByteReader& in) {
  bool extreme = false;
  const fuzz::PolygonSurface s = fuzz::decode_polygons(in, extreme);
  const VossicPolygonMeshView view = fuzz::polygon_view(s, in);
  VossicAutocageParameters parameters;
  checked(vossic_autocage_parameters_default(&parameters), "autocage_parameters_default");
  require(parameters.target_face_count == 300 && parameters.volume_count == 0, "the documented defaults", "autocage");
  // At most 100 faces, so one input stays well under a second.
  parameters.target_face_count = static_cast<std::int32_t>(in.below(102)) - 1;
  parameters.volume_count = static_cast<std::int32_t>(in.below(28)) - 1;
  if (in.below(4) == 0) parameters.gap_multiplier = in.number(0.05, 12, extreme);

  VossicTriangleMesh* cage = fuzz::sentinel<VossicTriangleMesh>();
  if (checked(vossic_autocage(&view, &parameters, nullptr, &cage), "autocage") != VOSSIC_STATUS_OK) {
    require(cage == fuzz::sentinel<VossicTriangleMesh>(), "a failure writes no handle", "autocage");
    return;
  }
  const std::vector<unsigned char> first = cage_bytes(cage, !extreme, view);
  if (in.below(4) != 0) return;  // a second run only now and then: it doubles the cost
  VossicTriangleMesh* again = nullptr;
  checked(vossic_autocage(&view, &parameters, nullptr, &again), "autocage");
  require(cage_bytes(again, !extreme, view) == first, "the same cage on every run", "autocage");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ByteReader in(data, size);
  autocage(in);
  return 0;
}
