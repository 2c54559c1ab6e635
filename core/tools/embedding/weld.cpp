/*
 * Turns the corners of a clipped surface into shared vertices, each bound to a rest tetrahedron by
 * barycentric weights, and carries over the per-corner channels. Vertices come first, because
 * normal weights are measured from the welded positions and the splinter part reads both vertices
 * and normals. Corner order is kept throughout, so index i means the same corner in every
 * per-corner list.
 */
#include "core/tools/embedding/weld.hpp"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include "core/error/internal_fault.hpp"
#include "core/tools/kernels/surface_clip/tetrahedron_locator.hpp"

namespace vossic::tools::embedding {

namespace {

using tools::CornerFlags;
using tools::surface_clip::ClipCorner;
using tools::surface_clip::ClippedSurface;
using tools::surface_clip::TetrahedronCorners;
using tools::surface_clip::VertexSource;
using tools::surface_clip::VertexSourceHash;

// Corners under one key become one vertex. The flags are part of it so that
// an inner face and the surface at the same point stay apart (they show and
// hide separately), and so is the tetrahedron, since a vertex follows one.
struct WeldKey {
  // Positions are not compared: corners at equal coordinates but with different sources stay
  // separate vertices.
  VertexSource source;
  CornerFlags flags = 0;
  std::uint32_t tetrahedron = 0;

  bool operator==(const WeldKey&) const = default;
};

struct WeldKeyHash {
  // Multiplying between the fields makes their order count, so flags 1 with tetrahedron 2 hashes
  // differently from flags 2 with tetrahedron 1. The arithmetic may wrap, and a collision costs
  // only time, since equality compares the whole key.
  std::size_t operator()(const WeldKey& key) const noexcept {
    std::size_t h = VertexSourceHash{}(key.source);
    h = h * 0x9E37'79B9'7F4A'7C15ull + key.flags;
    return h * 0x9E37'79B9'7F4A'7C15ull + key.tetrahedron;
  }
};

// Only the tetrahedron index is checked here; the node indices rely on embed_surface having
// checked the rest mesh beforehand.
TetrahedronCorners rest_corners(const TetrahedralMesh& rest, std::uint32_t tetrahedron) {
  error::ensure(tetrahedron < rest.tetrahedrons.size(), "embedding: tetrahedron index beyond the rest mesh");
  const auto& nodes = rest.tetrahedrons[tetrahedron];
  return {rest.positions[nodes[0]], rest.positions[nodes[1]], rest.positions[nodes[2]], rest.positions[nodes[3]]};
}

// The point may lie outside the tetrahedron, as the tip of a normal often does; some weights are
// then negative. Weights that are not finite pass through here and are refused by embed_surface.
Weights weights_in(const TetrahedralMesh& rest, std::uint32_t tetrahedron, const Vector3& point) {
  return tools::surface_clip::volume_coordinates(rest_corners(rest, tetrahedron), point);
}

// Fills vertices and corner vertices. The map serves lookups only: vertex
// numbers depend on corner order alone.
void weld_corners(const ClippedSurface& clipped, std::size_t corner_count, const TetrahedralMesh& rest,
                  SurfaceEmbedding& embedding) {
  std::unordered_map<WeldKey, std::uint32_t, WeldKeyHash> vertex_of;
  vertex_of.reserve(corner_count);
  embedding.corner_vertices.reserve(corner_count);
  for (std::size_t i = 0; i < corner_count; ++i) {
    const ClipCorner& corner = clipped.corners[i];
    const CornerFlags flags = clipped.flags[i];
    // With splinters, the list names the tetrahedron holding the vertex, while the flags name the
    // one holding the splinter's centroid. If they say 3 and 7, the vertex is embedded in 3 and
    // gets 7 as its cell in splinter_part. Without splinters the list is empty and the flags
    // decide.
    const std::uint32_t tetrahedron = i < clipped.vertex_tetrahedra.size()
                                          ? clipped.vertex_tetrahedra[i]
                                          : tools::corner_flags::tetrahedron(flags).get();
    const auto next = static_cast<std::uint32_t>(embedding.vertex_positions.size());
    // The new number is used only if the key is not yet known; otherwise the entry keeps its
    // earlier one. Corners with keys A, B, A therefore get vertices 0, 1, 0.
    const auto [entry, created] = vertex_of.try_emplace(WeldKey{corner.source, flags, tetrahedron}, next);
    // The three vertex lists grow together, which keeps the size read above equal to the next
    // vertex number. The position of the first corner under a key stands for all later ones.
    if (created) {
      embedding.vertex_positions.push_back(corner.position);
      embedding.vertex_tetrahedra.push_back(tetrahedron);
      embedding.vertex_weights.push_back(weights_in(rest, tetrahedron, corner.position));
    }
    embedding.corner_vertices.push_back(entry->second);
  }
}

void copy_channels(const ClippedSurface& clipped, std::size_t corner_count, const TetrahedralMesh& rest,
                   const SurfaceChannels& channels, SurfaceEmbedding& embedding) {
  // Sized by the surface's channel count, so that a surface clipped down to no corners still has
  // all its channels, each empty.
  embedding.uv_channels.assign(channels.uv_channel_count, {});
  for (std::size_t c = 0; c < channels.uv_channel_count; ++c) {
    auto& channel = embedding.uv_channels[c];
    channel.reserve(corner_count);
    for (std::size_t i = 0; i < corner_count; ++i) {
      const auto& uvs = clipped.corners[i].uvs;
      error::ensure(c < uvs.size(), "embedding: a corner lacks a UV channel of the surface");
      channel.push_back(uvs[c]);
    }
  }
  if (channels.has_colours) {
    embedding.colours.reserve(corner_count);
    for (std::size_t i = 0; i < corner_count; ++i) embedding.colours.push_back(clipped.corners[i].colour);
  }
  if (channels.has_normals) {
    embedding.normals.reserve(corner_count);
    embedding.normal_weights.reserve(corner_count);
    // The tip is measured from the welded vertex, not from the corner's own position, because
    // deform subtracts the moved vertex from the moved tip to get the normal back.
    for (std::size_t i = 0; i < corner_count; ++i) {
      const Vector3& normal = clipped.corners[i].normal;
      const std::uint32_t v = embedding.corner_vertices[i];
      embedding.normals.push_back(normal);
      embedding.normal_weights.push_back(
          weights_in(rest, embedding.vertex_tetrahedra[v], embedding.vertex_positions[v] + normal));
    }
  }
}

// The second tetrahedron of every vertex: the one its corners' flags name,
// which splinter preparation sets to the tetrahedron of the splinter's
// centroid. All corners of a vertex share their flags (they are in the key).
SplinterEmbedding splinter_part(ClippedSurface& clipped, const TetrahedralMesh& rest,
                                const SurfaceEmbedding& embedding) {
  SplinterEmbedding part;
  const std::size_t vertex_count = embedding.vertex_positions.size();
  part.vertex_cell_tetrahedra.assign(vertex_count, 0);
  const std::size_t corner_count = std::min(clipped.flags.size(), embedding.corner_vertices.size());
  for (std::size_t i = 0; i < corner_count; ++i) {
    // Corners sharing a vertex write the same value again, and each vertex came from at least one
    // corner, so no initial 0 remains.
    part.vertex_cell_tetrahedra[embedding.corner_vertices[i]] = tools::corner_flags::tetrahedron(clipped.flags[i]).get();
  }
  part.vertex_cell_weights.reserve(vertex_count);
  for (std::size_t v = 0; v < vertex_count; ++v) {
    part.vertex_cell_weights.push_back(
        weights_in(rest, part.vertex_cell_tetrahedra[v], embedding.vertex_positions[v]));
  }
  part.cell_normal_weights.reserve(embedding.normals.size());
  // Runs over the normals rather than the corners, so the list stays empty when the surface has
  // none.
  for (std::size_t i = 0; i < embedding.normals.size(); ++i) {
    const std::uint32_t v = embedding.corner_vertices[i];
    part.cell_normal_weights.push_back(weights_in(rest, part.vertex_cell_tetrahedra[v],
                                                  embedding.vertex_positions[v] + embedding.normals[i]));
  }
  part.brick_tetrahedra = std::move(clipped.brick_tetrahedra);
  return part;
}

}  // namespace

SurfaceEmbedding weld(ClippedSurface&& clipped, const TetrahedralMesh& rest, const SurfaceChannels& channels) {
  SurfaceEmbedding embedding;
  embedding.tetrahedron_count = rest.tetrahedrons.size();
  // The shorter list bounds the passes below, so neither is read past its end.
  const std::size_t corner_count = std::min(clipped.corners.size(), clipped.flags.size());
  weld_corners(clipped, corner_count, rest, embedding);
  copy_channels(clipped, corner_count, rest, channels, embedding);
  embedding.corner_flags.assign(clipped.flags.begin(), clipped.flags.begin() + static_cast<std::ptrdiff_t>(corner_count));
  // A filled vertex tetrahedron list is what marks a surface cut into splinters. This must follow
  // copy_channels, whose normals it reads.
  if (!clipped.vertex_tetrahedra.empty()) embedding.splinter = splinter_part(clipped, rest, embedding);
  // Welding neither drops nor reorders polygons, so their lists move over unchanged.
  embedding.polygon_sizes = std::move(clipped.polygon_sizes);
  embedding.source_ids = std::move(clipped.source_ids);
  return embedding;
}

}  // namespace vossic::tools::embedding
