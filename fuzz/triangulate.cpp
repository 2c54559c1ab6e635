// Triangulation of decoded polygon surfaces: documented statuses, nothing
// written on failure, and on success at least one triangle, triangles that
// name existing vertices and polygons, and finite vertices.
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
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

// How much an anisotropy may shrink or grow areas (the tool clamps the factor
// to [0.02, 50]); NaN is refused by the tool before meshing.
double stretch(const VossicAnisotropy& a) {
  const double f = std::fmin(std::fmax(std::fabs(a.factor), 0.02), 50.0);
  return std::isfinite(f) ? std::fmax(f, 1.0 / f) : 1.0;
}

void decode_anisotropy(VossicAnisotropy& a, ByteReader& in, bool& extreme) {
  if (in.below(2) == 0) return;  // the default
  a.factor = in.number(0.1, 10, extreme);
  a.direction = {in.number(-1, 1, extreme), in.number(-1, 1, extreme), in.number(-1, 1, extreme)};
}

// A host with a deadline: runs that are long but bounded by design (a needle
// whose tip is sharper than 1 degree never settles its edge exchange and runs
// 29 attempts of 10 passes) end with "cancelled" instead of using up the CI's
// time. A loop that stops polling the flag still runs into libFuzzer's timeout.
class Deadline {
 public:
  Deadline(VossicCancelFlag* flag, std::chrono::milliseconds after)
      : watch_([this, flag, after] {
          std::unique_lock lock(mutex_);
          if (!returned_.wait_for(lock, after, [this] { return done_; })) vossic_cancel_flag_set(flag, 1);
        }) {}
  ~Deadline() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    returned_.notify_one();
    watch_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable returned_;
  bool done_ = false;
  std::thread watch_;  // last: starts once the members it reads exist
};

constexpr std::chrono::milliseconds kDeadline{100};

void triangulate(ByteReader& in) {
  bool extreme = false;
  const fuzz::PolygonSurface s = fuzz::decode_polygons(in, extreme);
  const double size = s.span();
  const VossicPolygonMeshView view = fuzz::polygon_view(s, in);
  std::vector<VossicFaceHole> hole_list;
  for (std::uint32_t h = in.below(3); h > 0; --h) hole_list.push_back({in.below(8), in.below(8), in.below(8)});
  const VossicFaceHole* holes = nullptr;
  std::size_t hole_count = 0;
  fuzz::lend_as(hole_list, fuzz::decode_form(in), holes, hole_count);

  VossicTriangulateParameters parameters;
  checked(vossic_triangulate_parameters_default(&parameters), "triangulate_parameters_default");
  VossicAnisotropy plain;
  checked(vossic_anisotropy_default(&plain), "anisotropy_default");
  require(plain.factor == 1.0 && parameters.first_anisotropy.factor == 1.0, "defaults stretch nothing", "defaults");
  decode_anisotropy(parameters.first_anisotropy, in, extreme);
  decode_anisotropy(parameters.second_anisotropy, in, extreme);
  if (in.below(4) == 0) parameters.minimum_angle = in.number(-1, 30, extreme);
  parameters.closed = in.u8() % 3;
  // At most a few hundred triangles per polygon: the area limit stays above
  // a fraction of the surface's size in the stretched working space.
  const double floor = size * size / 100.0 * stretch(parameters.first_anisotropy) * stretch(parameters.second_anisotropy);
  parameters.maximum_area = in.below(8) == 0 ? 0.0 : std::fmax(in.number(0, 4, extreme), floor);
  if (!std::isfinite(parameters.maximum_area)) parameters.maximum_area = 0.0;

  VossicCancelFlag* flag = nullptr;
  checked(vossic_cancel_flag_create(&flag), "cancel_flag_create");
  VossicTriangulation* result = fuzz::sentinel<VossicTriangulation>();
  VossicStatus status;
  {
    const Deadline deadline(flag, kDeadline);
    status = checked(vossic_triangulate(&view, holes, hole_count, &parameters, flag, &result), "triangulate");
  }
  vossic_cancel_flag_destroy(flag);
  if (status != VOSSIC_STATUS_OK) {
    require(result == fuzz::sentinel<VossicTriangulation>(), "a failure writes no handle", "triangulate");
    return;
  }
  VossicTriangulationView out{};
  checked(vossic_triangulation_view(result, &out), "triangulation_view");
  require(out.triangle_polygon_count == out.triangle_count, "a polygon for every triangle", "triangulate");
  // Every polygon gives triangles (one too thin for its precision is refused).
  require(out.triangle_count > 0, "polygons give triangles", "triangulate");
  fuzz::touch(out.vertices, out.vertex_count * sizeof *out.vertices, "triangulate");
  for (std::size_t i = 0; i < 3 * out.triangle_count; ++i)
    require(out.triangles[i] < out.vertex_count, "triangles name existing vertices", "triangulate");
  for (std::size_t i = 0; i < out.triangle_count; ++i)
    require(out.triangle_polygons[i] < view.polygon_size_count, "triangles name existing polygons", "triangulate");
  for (std::size_t i = 0; i < out.vertex_count; ++i) require(fuzz::finite(out.vertices[i]), "finite vertices", "triangulate");
  vossic_triangulation_destroy(result);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ByteReader in(data, size);
  triangulate(in);
  return 0;
}
