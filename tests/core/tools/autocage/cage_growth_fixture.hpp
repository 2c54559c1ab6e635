#pragma once

#include <cmath>
#include <vector>

#include "core/tools/autocage/cage_growth.hpp"

namespace vossic::tools::autocage {
namespace {

// The input surface of a list of triangles taken as already normalised (the
// tests place fronts in the same units).
[[maybe_unused]] InputSurface surface_of(std::vector<Triangle> triangles, double provisional_area = 0.1) {
  InputMesh mesh;
  mesh.triangles = std::move(triangles);
  return InputSurface::create(std::move(mesh), provisional_area);
}

// The square [−1, 1]² in the plane z = 0 as two triangles facing +z.
[[maybe_unused]] InputSurface square_surface() {
  return surface_of({{{{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}}}, {{{-1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}}});
}

// The target face area whose edge length is L.
[[maybe_unused]] double area_for_edge(double edge_length) {
  const double root = edge_length * 0.759825;
  return root * root;
}

// All input triangles as gap candidates.
[[maybe_unused]] void gather_all(CageGrowth& cage_growth) {
  cage_growth.candidates.clear();
  for (std::size_t i = 0; i < cage_growth.surface->triangles.size(); ++i) cage_growth.candidates.push_back(i);
}

}  // namespace
}  // namespace vossic::tools::autocage
