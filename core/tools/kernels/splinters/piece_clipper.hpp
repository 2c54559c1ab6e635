#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "core/math/vector3.hpp"
#include "core/tools/common/splinter_face.hpp"

namespace vossic::tools::splinters::piece_clipper {

// One edge of a cut face's new boundary that runs in the cutting plane,
// directed as the face's boundary runs.
struct ClosingEdge {
  std::uint32_t first = 0;   // working vertex index
  std::uint32_t second = 0;  // working vertex index
  bool cap = false;          // the cut face was a cap of an earlier plane
  constexpr bool operator==(const ClosingEdge&) const = default;
};

// The state of cutting a piece's faces with one plane.
struct PlaneCut {
  // Per working vertex: -(n · p + w), exactly 0 within 1e-6 of the plane.
  // Positive is inside the piece. Vertices made by the cut are appended with 0.
  std::vector<double> values;
  // The boundary the plane left on the cut faces, in the order found.
  std::vector<ClosingEdge> closing_edges;
  // The vertex made on each crossed edge, keyed by its unordered end pair, so
  // that faces sharing an edge share the cut point. Lookups only.
  std::unordered_map<std::uint64_t, std::uint32_t> cut_vertices;

  // The part of `face` inside the plane, or none when fewer than three
  // corners remain. A face wholly inside (values >= 0) comes back unchanged.
  // Appends new vertices to `vertices` and to `values`, and records the
  // closing edges (also for a face that ends up dropped).
  std::optional<SplinterFace> cut_face(SplinterFace face, std::vector<Vector3>& vertices);
};

// The planar frame of a cap's UVs.
struct CapFrame {
  Vector3 u;       // first axis, unit (or zero)
  Vector3 v;       // second axis, unit (or zero)
  Vector3 origin;  // where UV (0.5, 0.5) lies
};

using CapTriangle = std::array<std::uint32_t, 3>;

// One cap face (tag kCapTag) per triangle of working vertex indices: corners
// at the vertices with the plane's normal, white, origin flag 2, and in every
// one of `uv_channels` channels the UV (s·(u·(p − o)) + 0.5, s·(v·(p − o)) + 0.5)
// for the inner-face UV scale s.
std::vector<SplinterFace> cap_faces(std::span<const CapTriangle> triangles, std::span<const Vector3> vertices,
                                    const Vector3& normal, const CapFrame& frame, std::size_t uv_channels,
                                    double uv_scale);

// Every face of n >= 4 corners split into the fan around its third corner:
// (c3, c4, c2) takes the face's place, and (c0, c1, c2), then (ck, ck+1, c2)
// for k = n - 1 down to 4, follow all faces, face by face. Triangles stay.
std::vector<SplinterFace> into_triangles(std::vector<SplinterFace> faces);

}  // namespace vossic::tools::splinters::piece_clipper
