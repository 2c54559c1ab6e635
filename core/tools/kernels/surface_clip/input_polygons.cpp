/*
 * Unpacks the flat arrays of a surface mesh into one self-contained list of corner records per
 * polygon, checking the vertex and UV indices as it goes.
 */
#include "core/tools/kernels/surface_clip/input_polygons.hpp"

#include <cstddef>

#include "core/error/internal_fault.hpp"

namespace vossic::tools::surface_clip {

std::vector<std::vector<ClipCorner>> input_polygons(const SurfaceMesh& surface) {
  std::vector<std::vector<ClipCorner>> polygons;
  polygons.reserve(surface.polygon_sizes.size());
  // Runs on across polygons and is never reset: with sizes 3 and 4, the second polygon reads
  // corners 3 to 6. Attributes are looked up by k, positions by the vertex index v.
  std::size_t k = 0;
  for (std::uint32_t size : surface.polygon_sizes) {
    std::vector<ClipCorner> polygon;
    polygon.reserve(size);
    for (std::uint32_t i = 0; i < size; ++i, ++k) {
      error::ensure(k < surface.polygon_vertices.size(), "input polygons: corner beyond the vertex list");
      const std::uint32_t v = surface.polygon_vertices[k];
      error::ensure(v < surface.positions.size(), "input polygons: vertex index out of range");
      ClipCorner corner;
      corner.uvs.reserve(surface.uv_channels.size());
      for (const auto& channel : surface.uv_channels) {
        error::ensure(k < channel.size(), "input polygons: UV channel shorter than the corners");
        corner.uvs.push_back(channel[k]);
      }
      corner.source = VertexSource::input_vertex(v);
      corner.position = surface.positions[v];
      // Normals and colours may be absent, so a k past their end keeps the corner's default,
      // whereas a short UV channel is a fault.
      if (k < surface.normals.size()) corner.normal = surface.normals[k];
      if (k < surface.colours.size()) corner.colour = surface.colours[k];
      polygon.push_back(std::move(corner));
    }
    polygons.push_back(std::move(polygon));
  }
  return polygons;
}

}  // namespace vossic::tools::surface_clip
