#include "core/tools/layers/layer_span/fan_walk.hpp"

#include <optional>
#include <utility>

#include "core/error/internal_fault.hpp"

namespace vossic::tools::layer_span::fan_walk {

namespace {

// Slot offsets within a face: the vertex after a corner sits one slot on,
// the one before it two slots on (mod 3).
constexpr std::uint8_t kAfter = 1;
constexpr std::uint8_t kBefore = 2;

std::uint32_t neighbour(std::span<const Triangle> triangles, const FanCorner& corner, std::uint8_t offset) {
  return triangles[corner.face][(corner.corner + offset) % 3];
}

// True when `x` is one of the two other vertices of the corner's face.
bool touches(std::span<const Triangle> triangles, const FanCorner& corner, std::uint32_t x) {
  return neighbour(triangles, corner, kAfter) == x || neighbour(triangles, corner, kBefore) == x;
}

// The first corner whose neighbour at `offset` belongs to no other face of
// the fan: its edge to that neighbour lies on the fan's boundary.
std::optional<std::size_t> boundary_corner(std::span<const Triangle> triangles, const FanList& fan,
                                           std::uint8_t offset) {
  for (std::size_t i = 0; i < fan.size(); ++i) {
    const std::uint32_t x = neighbour(triangles, fan[i], offset);
    bool shared = false;
    for (std::size_t j = 0; j < fan.size() && !shared; ++j) {
      shared = j != i && touches(triangles, fan[j], x);
    }
    if (!shared) return i;
  }
  return std::nullopt;
}

}  // namespace

std::vector<FanList> incident_corners(std::span<const Triangle> triangles, std::uint32_t vertex_count) {
  std::vector<FanList> fans(vertex_count);
  for (std::size_t f = 0; f < triangles.size(); ++f) {
    for (std::uint8_t s = 0; s < 3; ++s) {
      const std::uint32_t v = triangles[f][s];
      error::ensure(v < vertex_count, "face corners are checked against the vertex count");
      fans[v].push_back({static_cast<std::uint32_t>(f), s, false});
    }
  }
  return fans;
}

std::expected<void, LayerError> walk_fan(std::span<const Triangle> triangles, std::uint32_t vertex,
                                         FanList& fan) {
  if (fan.empty()) return {};
  // Start at a face whose edge to the vertex after this one is a boundary
  // and walk across its edge to the vertex before; else at a face whose edge
  // before is a boundary, walking the other way; a closed fan starts at its
  // first listed face.
  std::size_t start = 0;
  std::uint8_t direction = kBefore;
  if (auto found = boundary_corner(triangles, fan, kAfter)) {
    start = *found;
  } else if (auto mirrored = boundary_corner(triangles, fan, kBefore)) {
    start = *mirrored;
    direction = kAfter;
  }
  std::swap(fan[0], fan[start]);
  fan[0].flipped = false;

  std::uint8_t across = direction;
  for (std::size_t j = 1; j < fan.size(); ++j) {
    const std::uint32_t edge_end = neighbour(triangles, fan[j - 1], across);
    std::optional<std::size_t> next;
    for (std::size_t m = j; m < fan.size() && !next; ++m) {
      if (neighbour(triangles, fan[m], kAfter) == edge_end) {
        across = kBefore;
        next = m;
      } else if (neighbour(triangles, fan[m], kBefore) == edge_end) {
        across = kAfter;
        next = m;
      }
    }
    if (!next) return std::unexpected(LayerError::multiple_boundaries(vertex));
    std::swap(fan[j], fan[*next]);
    fan[j].flipped = across != direction;
  }
  return {};
}

}  // namespace vossic::tools::layer_span::fan_walk
