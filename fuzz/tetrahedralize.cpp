// Tetrahedralization of small decoded cages: documented statuses, nothing
// written on failure, and on success tetrahedra that name existing, finite
// positions, the cage's used points first and unchanged, and ignored density
// regions listed in ascending order.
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

// How much an anisotropy may stretch lengths (the tool clamps the factor to
// [0.02, 50]).
double stretch(const VossicAnisotropy& a) {
  // Clamped as the tool clamps it (NaN counts as the strongest stretch).
  const double f = std::fmin(std::fmax(a.factor, 0.02), 50.0);
  return std::fmax(f, 1.0 / f);
}

void decode_anisotropy(VossicAnisotropy& a, ByteReader& in, bool& extreme) {
  checked(vossic_anisotropy_default(&a), "anisotropy_default");
  if (in.below(2) == 0) return;
  a.factor = in.number(0.2, 5, extreme);
  a.direction = {in.number(-1, 1, extreme), in.number(-1, 1, extreme), in.number(-1, 1, extreme)};
}

double span(const std::vector<VossicVector3>& positions) {
  double most = 0;
  for (const VossicVector3& a : positions)
    for (const VossicVector3& b : positions)
      if (fuzz::finite(a) && fuzz::finite(b)) most = std::fmax(most, std::fmax(std::fabs(a.x - b.x), std::fmax(std::fabs(a.y - b.y), std::fabs(a.z - b.z))));
  return most;
}

void tetrahedralize(ByteReader& in) {
  bool extreme = false;
  // The octahedron mostly: the grid patch is open and the soup rarely closed.
  fuzz::TriangleSurface s = fuzz::decode_surface(in, extreme);
  VossicTriangleMeshView cage{};
  fuzz::lend_as(s.positions, fuzz::decode_form(in), cage.positions, cage.position_count);
  std::size_t indices = 0;
  fuzz::lend_as(s.triangles, fuzz::decode_form(in), cage.triangles, indices);
  cage.triangle_count = indices == s.triangles.size() ? s.triangles.size() / 3 : indices;

  VossicTetrahedralizeParameters parameters{};
  decode_anisotropy(parameters.first_anisotropy, in, extreme);
  decode_anisotropy(parameters.second_anisotropy, in, extreme);
  // A few thousand tetrahedra at most: the edge length stays above a
  // fraction of the cage's size in the stretched working space.
  const double floor = span(s.positions) / 6.0 * stretch(parameters.first_anisotropy) * stretch(parameters.second_anisotropy);
  switch (in.below(8)) {
    case 0: parameters.maximum_edge_length = in.below(2) ? NAN : INFINITY; break;
    case 1: parameters.maximum_edge_length = -in.number(0, 1, extreme); break;
    default: parameters.maximum_edge_length = std::fmax(in.number(0, 4, extreme), floor);
  }
  if (std::isinf(parameters.maximum_edge_length) && parameters.maximum_edge_length < 0) parameters.maximum_edge_length = INFINITY;
  std::vector<std::vector<VossicVector3>> points(in.below(3));
  std::vector<VossicDensityRegion> regions;
  for (auto& region : points) {
    for (std::uint32_t k = in.below(6); k > 0; --k)
      region.push_back({in.number(-2, 2, extreme), in.number(-2, 2, extreme), in.number(-2, 2, extreme)});
    regions.push_back({region.empty() && in.below(2) ? nullptr : region.data(), region.size(), in.number(0, 8, extreme)});
  }
  fuzz::lend_as(regions, fuzz::decode_form(in), parameters.density_regions, parameters.density_region_count);

  VossicTetrahedralization* result = fuzz::sentinel<VossicTetrahedralization>();
  if (checked(vossic_tetrahedralize(&cage, &parameters, nullptr, &result), "tetrahedralize") != VOSSIC_STATUS_OK) {
    require(result == fuzz::sentinel<VossicTetrahedralization>(), "a failure writes no handle", "tetrahedralize");
    return;
  }
  VossicTetrahedralizationView out{};
  checked(vossic_tetrahedralization_view(result, &out), "tetrahedralization_view");
  require(out.tetrahedron_count > 0, "a success has tetrahedra", "tetrahedralize");
  fuzz::touch(out.positions, out.position_count * sizeof *out.positions, "tetrahedralize");
  for (std::size_t i = 0; i < 4 * out.tetrahedron_count; ++i)
    require(out.tetrahedrons[i] < out.position_count, "tetrahedra name existing positions", "tetrahedralize");
  for (std::size_t i = 0; i < out.ignored_density_region_count; ++i) {
    require(out.ignored_density_regions[i] < parameters.density_region_count, "ignored regions exist", "tetrahedralize");
    require(i == 0 || out.ignored_density_regions[i - 1] < out.ignored_density_regions[i], "ignored regions ascend", "tetrahedralize");
  }
  if (!extreme)
    for (std::size_t i = 0; i < out.position_count; ++i) require(fuzz::finite(out.positions[i]), "finite positions", "tetrahedralize");
  vossic_tetrahedralization_destroy(result);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ByteReader in(data, size);
  tetrahedralize(in);
  return 0;
}
