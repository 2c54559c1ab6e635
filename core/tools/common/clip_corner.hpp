#pragma once

#include <array>
#include <bit>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/math/vector2.hpp"
#include "core/math/vector3.hpp"

namespace vossic::tools::surface_clip {

// The bit patterns of a point's three coordinates: the identity of a point made
// by a cut. +0.0 and -0.0 differ, so do points a last bit apart.
using PositionBits = std::array<std::uint64_t, 3>;

constexpr PositionBits position_bits(const Vector3& p) {
  return {std::bit_cast<std::uint64_t>(p.x), std::bit_cast<std::uint64_t>(p.y),
          std::bit_cast<std::uint64_t>(p.z)};
}

struct PositionBitsHash {
  std::size_t operator()(const PositionBits& bits) const noexcept {
    std::size_t h = 0;
    for (std::uint64_t word : bits) h = h * 0x9E37'79B9'7F4A'7C15ull + std::hash<std::uint64_t>{}(word);
    return h;
  }
};

// Where a corner's point came from. Part of the key under which corners are
// welded into vertices, so it compares by kind and payload.
struct VertexSource {
  enum class Kind : std::uint8_t {
    InputVertex = 0,     // payload[0]: a vertex index of the input surface
    CutPoint = 1,        // payload: the bit patterns of x, y and z
    SplinterVertex = 2,  // payload[0]: a vertex index of a splintered surface
  };
  Kind kind = Kind::InputVertex;
  PositionBits payload{};

  static constexpr VertexSource input_vertex(std::uint32_t vertex) { return {Kind::InputVertex, {vertex, 0, 0}}; }
  static constexpr VertexSource cut_point(const Vector3& position) {
    return {Kind::CutPoint, position_bits(position)};
  }
  static constexpr VertexSource splinter_vertex(std::uint32_t vertex) {
    return {Kind::SplinterVertex, {vertex, 0, 0}};
  }

  constexpr auto operator<=>(const VertexSource&) const = default;
};

struct VertexSourceHash {
  std::size_t operator()(const VertexSource& source) const noexcept {
    return PositionBitsHash{}(source.payload) * 31u + static_cast<std::size_t>(source.kind);
  }
};

// One polygon corner while a surface is clipped: every attribute travels with
// it, only the position takes part in the clipping decisions.
struct ClipCorner {
  // The corner's value in each UV channel, in channel order.
  std::vector<Vector2> uvs;
  // The identity of the point.
  VertexSource source;
  // In rest-mesh units.
  Vector3 position;
  // The zero vector when the surface has no normals; not necessarily unit.
  Vector3 normal;
  // RGBA; all zero when the surface has no colours.
  std::array<double, 4> colour{};

  // The corner at parameter t on the way from a to b. Every component is
  // (b - a) * t + a as a separate subtraction, multiplication and addition,
  // so the same inputs give the same bits whatever the compiler fuses; the
  // normal is not renormalised. Only the channels both corners have are kept.
  // The source is the cut point of the new position.
  static ClipCorner interpolate(const ClipCorner& a, const ClipCorner& b, double t);
};

}  // namespace vossic::tools::surface_clip
