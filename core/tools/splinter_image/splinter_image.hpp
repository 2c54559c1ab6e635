#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/math/vector3.hpp"

namespace vossic::tools::splinter_image {

// The three bytes of one pixel, in the order the host stores them.
using Pixel = std::array<std::uint8_t, 3>;

// A line drawing: width pixels per row, rows one after the other. Pixel m
// lies at column m mod width and row m div width. Nothing is assumed valid
// until splinters_from_image has checked it.
struct SplinterImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<Pixel> pixels;
};

// Where the cage is placed in the world.
struct SplinterImageParameters {
  // Extent of the whole image along x and y, and the prism depth along z, in
  // world units; any sign (a negative z puts the prisms above the origin).
  Vector3 size{1.0, 1.0, 1.0};
  // World position of pixel column 0, row 0, and the z of the prism tops.
  Vector3 origin{0.0, 0.0, 0.0};
  // When false the traced outlines lose their straight-through wall vertices
  // before extrusion.
  bool skip_straightening = true;
};

}  // namespace vossic::tools::splinter_image
