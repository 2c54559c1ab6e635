#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "core/math/vector3.hpp"

namespace vossic::tools::tetrahedralize::mesh::elements {

// 1-based number of a mesh point: point k is entry k − 1 of the point list;
// 0 means no point. Results leave the meshing passes 0-based.
using PointIndex = std::uint32_t;
// 0-based position of a volume element in the volume element list.
using ElementIndex = std::uint32_t;

// Bit j set when corners[j] is the point: four compares at once, the mask
// from the lanes' sign bits (the sweeps over rows ask this of every element,
// and separate compares and ors were their largest line).
inline unsigned corner_bits(const std::array<PointIndex, 4>& corners, PointIndex point) {
  using Quad = std::uint32_t __attribute__((vector_size(16)));
  using FloatQuad = float __attribute__((vector_size(16)));
  Quad c;
  std::memcpy(&c, corners.data(), sizeof c);
  return static_cast<unsigned>(__builtin_ia32_movmskps(reinterpret_cast<FloatQuad>(c == point)));
}

// How constrained a point is; a lower value is more constrained.
enum class PointType : std::uint8_t {
  Fixed = 1,        // must not move or be removed
  TwoSurfaces = 2,  // on surface elements of exactly two descriptors
  OneSurface = 3,   // on surface elements of exactly one descriptor
  Inner = 4,        // a free inner point
};

// Lowers a type to at most `limit` (a type already at or below stays).
constexpr void lower_point_type(PointType& type, PointType limit) {
  if (type > limit) type = limit;
}

struct MeshPoint {
  Vector3 position;
  PointType point_type = PointType::Inner;
};

// A triangle of a bounding surface. Its right-hand normal
// (b − a) × (c − a) points from the inner towards the outer domain.
struct SurfaceElement {
  std::array<PointIndex, 3> corners{};
  // 1-based number of its face descriptor.
  std::uint32_t descriptor = 0;
};

// The domains on the two sides of a surface element; 0 is outside all.
struct FaceDescriptor {
  std::uint32_t inner_domain = 0;  // against the normal
  std::uint32_t outer_domain = 0;  // on the side of the normal
};

// A tetrahedron of the working mesh.
struct VolumeElement {
  // Removed, but kept in the list until `Mesh::compress`.
  bool deleted = false;
  // Far from the front: the collapse and swap operators pass over it.
  bool frozen = false;
  // The cached legality answer, meaningful only while `legality_known`.
  bool illegal = false;
  // Cleared by every change of the corners.
  bool legality_known = false;
  std::array<PointIndex, 4> corners{};
  std::uint32_t domain = 0;
};

// A triangle of the current meshing front, smallest corner first with the
// cyclic order kept; its right-hand normal points away from the part of
// `domain` still to be filled.
struct OpenElement {
  std::array<PointIndex, 3> corners{};
  std::uint32_t domain = 0;
};

// The faces of a tetrahedron, face f opposite corner f, each oriented so its
// right-hand normal points into a validly oriented tetrahedron.
inline constexpr std::array<std::array<int, 3>, 4> kFaces{{{1, 2, 3}, {0, 3, 2}, {0, 1, 3}, {0, 2, 1}}};
// The same oriented faces started at another corner; the front and legality
// operations take their faces in this order, which decides their keys.
inline constexpr std::array<std::array<int, 3>, 4> kRotatedFaces{{{1, 2, 3}, {2, 0, 3}, {0, 1, 3}, {1, 0, 2}}};

}  // namespace vossic::tools::tetrahedralize::mesh::elements

namespace vossic::tools::tetrahedralize::mesh {
using elements::ElementIndex;
using elements::FaceDescriptor;
using elements::MeshPoint;
using elements::OpenElement;
using elements::PointIndex;
using elements::PointType;
using elements::SurfaceElement;
using elements::VolumeElement;
}  // namespace vossic::tools::tetrahedralize::mesh

namespace vossic::tools::tetrahedralize {
using mesh::ElementIndex;
using mesh::FaceDescriptor;
using mesh::MeshPoint;
using mesh::OpenElement;
using mesh::PointIndex;
using mesh::PointType;
using mesh::SurfaceElement;
using mesh::VolumeElement;
}  // namespace vossic::tools::tetrahedralize
