#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "core/geometry/axis_aligned_bounding_box.hpp"
#include "core/math/vector3.hpp"
#include "core/tools/mesh_verification/face_loops.hpp"
#include "core/tools/mesh_verification/loop_plane.hpp"
#include "core/tools/mesh_verification/unique_vertices.hpp"

namespace vossic::tools::mesh_verification::surface {

using face_loops::CornerRange;

struct Corner {
  std::uint32_t vertex = 0;  // the input vertex
  std::uint32_t unique = 0;  // its unique vertex
};

struct FaceLoop {
  CornerRange corners;
  // This loop's unit normal · its face's outer normal: 1 for the outer loop,
  // about −1 for a hole wound against it.
  double alignment = 1.0;
  LoopPlane plane;
  std::uint32_t face = 0;
};

struct Face {
  CornerRange corners;
  // Indices into Surface::loops, the outer loop first.
  std::uint64_t loop_start = 0;
  std::uint64_t loop_end = 0;
  // The outer loop's corners only; holes do not enlarge it.
  AxisAlignedBoundingBox box;
  // Length: the largest distance of any corner (holes included) from the
  // outer loop's centre.
  double radius = 0.0;
  // Largest distance of a corner from the outer loop's plane / radius; 0 for
  // a lone triangle.
  double non_planarity = 0.0;

  std::uint64_t loop_count() const { return loop_end - loop_start; }
};

// A distinct pair of input vertices joined by consecutive corners of a loop.
struct IndexEdge {
  std::array<std::uint32_t, 2> vertices{};  // ascending
  std::uint32_t faces = 0;                  // distinct faces traversing it
  std::uint32_t last_face = std::numeric_limits<std::uint32_t>::max();  // bookkeeping of `faces`
};

// One traversal of a geometric edge.
struct EdgeUse {
  std::uint32_t loop = 0;
  std::uint32_t from = 0;  // the unique vertex where the traversal starts
};

// A distinct pair of unique vertices joined by consecutive corners of a loop.
struct UniqueEdge {
  std::vector<std::uint32_t> index_edges;  // in creation order, never empty
  std::vector<EdgeUse> uses;               // in traversal order, never empty
  std::array<std::uint32_t, 2> vertices{};  // unique vertices, ascending
  AxisAlignedBoundingBox box;               // of the two unique positions
};

// The derived model of a surface that every check reads. Edges and loops are
// numbered by first appearance in the face-by-face, loop-by-loop walk.
struct Surface {
  std::vector<Vector3> positions;
  UniqueVertices unique_vertices;
  std::vector<Corner> corners;
  std::vector<Vector3> corner_positions;
  std::vector<FaceLoop> loops;
  std::vector<Face> faces;
  std::vector<IndexEdge> index_edges;
  std::vector<UniqueEdge> unique_edges;

  // positions: finite and validated with `loops` by face_loops;
  // polygon_vertices: the input vertex of every corner.
  static Surface build(std::span<const Vector3> positions, std::span<const std::uint32_t> polygon_vertices,
                       std::span<const face_loops::Loops> loops);

  std::span<const Vector3> corner_positions_of(CornerRange range) const {
    return std::span(corner_positions).subspan(range.start, range.size());
  }
  const FaceLoop& outer_loop(const Face& face) const { return loops[face.loop_start]; }
  const Vector3& unique_position(std::uint32_t unique) const { return unique_vertices.positions[unique]; }
};

}  // namespace vossic::tools::mesh_verification::surface

namespace vossic::tools::mesh_verification {
using surface::Surface;
}
