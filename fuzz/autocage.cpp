// Automatic cages around decoded polygon surfaces: documented statuses,
// nothing written on failure, and on success a closed triangle mesh whose
// triangles name existing, finite positions; the same cage on a second run.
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

std::vector<unsigned char> cage_bytes(VossicTriangleMesh* cage, bool bounded) {
  VossicTriangleMeshView out{};
  checked(vossic_triangle_mesh_view(cage, &out), "triangle_mesh_view");
  require(out.triangle_count >= 4, "a closed cage has four triangles or more", "autocage");
  for (std::size_t i = 0; i < 3 * out.triangle_count; ++i)
    require(out.triangles[i] < out.position_count, "triangles name existing positions", "autocage");
  if (bounded)
    for (std::size_t i = 0; i < out.position_count; ++i) require(fuzz::finite(out.positions[i]), "finite positions", "autocage");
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
  const std::vector<unsigned char> first = cage_bytes(cage, !extreme);
  if (in.below(4) != 0) return;  // a second run only now and then: it doubles the cost
  VossicTriangleMesh* again = nullptr;
  checked(vossic_autocage(&view, &parameters, nullptr, &again), "autocage");
  require(cage_bytes(again, !extreme) == first, "the same cage on every run", "autocage");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ByteReader in(data, size);
  autocage(in);
  return 0;
}
