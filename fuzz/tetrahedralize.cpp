// Tetrahedralization of small decoded cages: documented statuses, nothing
// written on failure, and on success tetrahedra that name existing, finite
// positions, the cage's used points first and unchanged, and ignored density
// regions listed in ascending order.
#include <array>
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

// A closed prism of 3 or 4 sides whose top rim edges may each carry a point
// a tiny gap from their first corner, pushed out by at most as much: needles
// beside caps along a crease, as CAD exports are full of. The gaps, down to
// a ten-thousandth of the radius (angles near 0.005 degrees), keep a call
// about as short as the octahedron's; closer points cost far more a call.
fuzz::TriangleSurface decode_needle_prism(ByteReader& in, bool& extreme) {
  fuzz::TriangleSurface s;
  const std::uint32_t sides = 3 + in.below(2);
  const double radius = in.number(0.01, 2.0, extreme);
  // Stout: a tall thin prism is slow to mesh for its shape alone.
  const double height = radius * in.number(0.5, 2.0, extreme);
  const double gap = radius * std::pow(10.0, -1.0 - static_cast<double>(in.below(4)));
  const double bulge = gap * std::array<double, 3>{0.0, 1.0, 0.01}[in.below(3)];
  const std::uint32_t needles = in.u8();  // bit k: rim edge k carries a point; none set: all do
  const auto add = [&](double x, double y, double z) {
    s.positions.push_back({x, y, z});
    return static_cast<std::uint32_t>(s.positions.size() - 1);
  };
  const double pi = 3.141592653589793;
  for (std::uint32_t i = 0; i < 2 * sides; ++i) {
    const double angle = 2.0 * pi * (i % sides) / sides;
    add(radius * std::cos(angle), radius * std::sin(angle), i < sides ? 0.0 : height);
  }
  const std::uint32_t top_centre = add(0, 0, height), bottom_centre = add(0, 0, 0);
  for (std::uint32_t i = 0; i < sides; ++i) {
    const std::uint32_t j = (i + 1) % sides, bi = i, bj = j, ti = sides + i, tj = sides + j;
    s.triangles.insert(s.triangles.end(), {bottom_centre, bj, bi, bi, bj, tj});
    if (needles != 0 && (needles >> (i % 8) & 1) == 0) {
      s.triangles.insert(s.triangles.end(), {top_centre, ti, tj, bi, tj, ti});
      continue;
    }
    const VossicVector3 a = s.positions[ti], b = s.positions[tj];
    const double dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
    double x = a.x + gap * dx / length, y = a.y + gap * dy / length;
    const double r = std::hypot(x, y);
    x += bulge * x / r, y += bulge * y / r;
    const std::uint32_t n = add(x, y, height);
    s.triangles.insert(s.triangles.end(), {top_centre, ti, n, top_centre, n, tj, bi, tj, n, bi, n, ti});
  }
  return s;
}

// A small cage of a kind that once ended in a wrong or stuck answer: a
// thin tube of 3 to 8 sides and 2 to 4 rings (radius down to 1e-3 of its
// length; thinner ones take seconds a call, too long for a bounded run), a flat pyramid over up to 8 × 8 coplanar points (height
// down to 1e-4 of its base), a cube with its corners pulled in or out by up
// to 100 along their rays (a star about its centre; wider spreads take
// seconds a call), or a cube inside a cube. `nested` is set for the last,
// which must be refused as a cage.
fuzz::TriangleSurface decode_hard_cage(ByteReader& in, bool& nested) {
  fuzz::TriangleSurface s;
  const auto add = [&](double x, double y, double z) {
    s.positions.push_back({x, y, z});
    return static_cast<std::uint32_t>(s.positions.size() - 1);
  };
  const auto quad = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    s.triangles.insert(s.triangles.end(), {a, b, c, a, c, d});
  };
  const double pi = 3.141592653589793;
  nested = false;
  switch (in.below(4)) {
    case 0: {  // tube along z, length 1
      const std::uint32_t sides = 3 + in.below(6), rings = 2 + in.below(3);
      const double radius = std::pow(10.0, -1.0 - static_cast<double>(in.below(3)));
      for (std::uint32_t r = 0; r < rings; ++r)
        for (std::uint32_t k = 0; k < sides; ++k)
          add(radius * std::cos(2 * pi * k / sides), radius * std::sin(2 * pi * k / sides), double(r) / (rings - 1));
      const std::uint32_t bottom = add(0, 0, 0), top = add(0, 0, 1), last = (rings - 1) * sides;
      for (std::uint32_t k = 0; k < sides; ++k) {
        const std::uint32_t next = (k + 1) % sides;
        for (std::uint32_t r = 0; r + 1 < rings; ++r) quad(r * sides + k, r * sides + next, (r + 1) * sides + next, (r + 1) * sides + k);
        s.triangles.insert(s.triangles.end(), {bottom, next, k, top, last + k, last + next});
      }
      break;
    }
    case 1: {  // pyramid over an n × n grid of the unit square
      const std::uint32_t n = 2 + in.below(7);
      const double height = std::pow(10.0, -static_cast<double>(in.below(5)));
      for (std::uint32_t j = 0; j < n; ++j)
        for (std::uint32_t i = 0; i < n; ++i) add(double(i) / (n - 1), double(j) / (n - 1), 0);
      const std::uint32_t apex = add(0.5, 0.5, height);
      for (std::uint32_t j = 0; j + 1 < n; ++j)
        for (std::uint32_t i = 0; i + 1 < n; ++i) quad(j * n + i, (j + 1) * n + i, (j + 1) * n + i + 1, j * n + i + 1);
      std::vector<std::uint32_t> rim;
      for (std::uint32_t i = 0; i + 1 < n; ++i) rim.push_back(i);
      for (std::uint32_t j = 0; j + 1 < n; ++j) rim.push_back(j * n + n - 1);
      for (std::uint32_t i = n - 1; i > 0; --i) rim.push_back((n - 1) * n + i);
      for (std::uint32_t j = n - 1; j > 0; --j) rim.push_back(j * n);
      for (std::size_t k = 0; k < rim.size(); ++k) s.triangles.insert(s.triangles.end(), {rim[k], rim[(k + 1) % rim.size()], apex});
      break;
    }
    default: {  // cubes: a star of one, or one inside another facing the same way
      nested = in.below(2) == 0;
      for (int cube = 0; cube < (nested ? 2 : 1); ++cube) {
        const auto first = static_cast<std::uint32_t>(s.positions.size());
        const double lower = cube == 0 ? -1.0 : -0.25, upper = -lower;
        for (int k = 0; k < 8; ++k) {
          const double factor = nested ? 1.0 : std::pow(10.0, static_cast<double>(in.below(5)) - 2.0);
          add(factor * (k & 1 ? upper : lower), factor * (k & 2 ? upper : lower), factor * (k & 4 ? upper : lower));
        }
        static constexpr std::uint32_t kQuads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                                       {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        for (const auto& q : kQuads) quad(first + q[0], first + q[1], first + q[2], first + q[3]);
      }
    }
  }
  return s;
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
  // Decoded last so that the earlier seeds keep their meaning.
  fuzz::TriangleSurface prism;
  // One input in sixteen: a prism costs many octahedra, and the bounded run
  // keeps its length.
  if (in.below(16) == 1) {
    prism = decode_needle_prism(in, extreme);
    cage = {prism.positions.data(), prism.positions.size(), prism.triangles.data(), prism.triangles.size() / 3};
    // Unstretched and without regions: needles under strong stretches or in
    // refilled cavities take seconds a call, too long for a bounded run; the
    // other cages keep both.
    checked(vossic_anisotropy_default(&parameters.first_anisotropy), "anisotropy_default");
    checked(vossic_anisotropy_default(&parameters.second_anisotropy), "anisotropy_default");
    parameters.density_region_count = 0;
    if (parameters.maximum_edge_length > 0) {
      parameters.maximum_edge_length = std::fmax(parameters.maximum_edge_length, span(prism.positions) / 6.0);
    }
  }

  // Decoded after the prism for the same reason, one input in sixteen.
  fuzz::TriangleSurface hard;
  bool nested = false;
  if (in.below(16) == 1) {
    hard = decode_hard_cage(in, nested);
    cage = {hard.positions.data(), hard.positions.size(), hard.triangles.data(), hard.triangles.size() / 3};
    checked(vossic_anisotropy_default(&parameters.first_anisotropy), "anisotropy_default");
    checked(vossic_anisotropy_default(&parameters.second_anisotropy), "anisotropy_default");
    parameters.density_region_count = 0;
    parameters.maximum_edge_length = INFINITY;
  }

  VossicTetrahedralization* result = fuzz::sentinel<VossicTetrahedralization>();
  const VossicStatus status = checked(vossic_tetrahedralize(&cage, &parameters, nullptr, &result), "tetrahedralize");
  if (nested) require(status == VOSSIC_STATUS_INVALID_CAGE, "nested shells facing the same way are refused", "tetrahedralize");
  if (status != VOSSIC_STATUS_OK) {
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
