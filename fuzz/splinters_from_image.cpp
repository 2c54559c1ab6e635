// Splinter cages from decoded line drawings: documented statuses (a hang is
// caught by libFuzzer's time limit), nothing written on failure, and on
// success a polygon mesh whose sizes add up and whose corners exist.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "array_records.hpp"
#include "byte_reader.hpp"
#include "host_checks.hpp"
#include "vossic.h"

namespace {

using fuzz::checked;
using fuzz::require;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ByteReader in(data, size);
  const std::uint32_t width = in.below(25), height = in.below(25);
  // Pixels mostly drawn from the three classes (mark, line, background) so
  // that cells close; one image in eight takes raw bytes.
  const bool raw = in.below(8) == 0;
  std::vector<std::uint8_t> pixels;
  std::uint8_t bits = 0;
  for (std::uint32_t i = 0; i < width * height; ++i) {
    static const std::uint8_t kClasses[3][3] = {{255, 0, 0}, {0, 0, 0}, {255, 255, 255}};
    if (raw) {
      for (int k = 0; k < 3; ++k) pixels.push_back(in.u8());
      continue;
    }
    // Two bits per pixel, so a 24 by 24 drawing fits in 144 bytes.
    if (i % 4 == 0) bits = in.u8();
    const std::uint32_t kind = (bits >> (2 * (i % 4))) & 3;
    const std::uint8_t* p = kClasses[kind == 3 ? 2 : kind];
    pixels.insert(pixels.end(), p, p + 3);
  }
  VossicSplinterImage image{width, height, pixels.data(), pixels.size() / 3};
  // A count that disagrees with the size (never one past the real pixels),
  // or no pixels at all.
  if (image.pixel_count > 0 && in.below(16) == 0) image.pixel_count -= 1;
  if (in.below(32) == 0) image.pixels = nullptr;
  VossicSplinterImageParameters parameters;
  vossic_splinter_image_parameters_default(&parameters);
  bool extreme = false;
  parameters.size = {in.number(0.1, 4, extreme), in.number(0.1, 4, extreme), in.number(0.1, 4, extreme)};
  parameters.origin = {in.number(-4, 4, extreme), in.number(-4, 4, extreme), in.number(-4, 4, extreme)};
  parameters.skip_straightening = in.u8() % 3;
  VossicPolygonMesh* cage = fuzz::sentinel<VossicPolygonMesh>();
  if (checked(vossic_splinters_from_image(&image, &parameters, &cage), "splinters_from_image") != VOSSIC_STATUS_OK) {
    require(cage == fuzz::sentinel<VossicPolygonMesh>(), "a failure writes no handle", "splinters_from_image");
    return 0;
  }
  VossicPolygonMeshView view{};
  checked(vossic_polygon_mesh_view(cage, &view), "polygon_mesh_view");
  std::size_t corners = 0;
  for (std::size_t p = 0; p < view.polygon_size_count; ++p) {
    require(view.polygon_sizes[p] >= 3, "polygons have three corners or more", "splinters_from_image");
    corners += view.polygon_sizes[p];
  }
  require(corners == view.polygon_vertex_count, "sizes add up to the corners", "splinters_from_image");
  for (std::size_t k = 0; k < view.polygon_vertex_count; ++k)
    require(view.polygon_vertices[k] < view.position_count, "corners name existing positions", "splinters_from_image");
  if (!extreme)
    for (std::size_t i = 0; i < view.position_count; ++i) require(fuzz::finite(view.positions[i]), "finite positions", "splinters_from_image");
  vossic_polygon_mesh_destroy(cage);
  return 0;
}
