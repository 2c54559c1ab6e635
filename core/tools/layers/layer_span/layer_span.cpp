/*
 * Joins two matching triangle layers into one tetrahedral mesh. Once both layers are checked
 * against each other, only the first layer's triangles are used: they give the fans, walk_fan
 * orders these and marks the flips, and split_prisms combines them with a fixed vertex ranking to
 * pick the diagonals. The corner check must come before the fans are built, since incident_corners
 * treats an index past the vertex count as an internal fault. Orientation is settled last, when
 * the joined position list exists.
 */
#include "core/tools/layers/layer_span/layer_span.hpp"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "core/tools/layers/layer_span/fan_walk.hpp"
#include "core/tools/layers/layer_span/finite_positions.hpp"
#include "core/tools/layers/layer_span/oriented.hpp"
#include "core/tools/layers/layer_span/prism_split.hpp"
#include "core/tools/layers/layer_span/vertex_order.hpp"

namespace vossic::tools::layer_span {

namespace {

using fan_walk::Triangle;

// The smallest of a face's three rotations: equal for the same face started
// at another corner, different for the reversed face.
Triangle face_key(const Triangle& t) {
  // {5, 2, 7} has the rotations {2, 7, 5} and {7, 5, 2}, so its key is {2, 7, 5}; the reversed
  // face {7, 2, 5} gets {2, 5, 7}.
  return std::min({t, Triangle{t[1], t[2], t[0]}, Triangle{t[2], t[0], t[1]}});
}

struct FaceKeyHash {
  // Multiplying between corners makes the hash depend on their order, and the unsigned product
  // wraps in a defined way. The last step folds high bits into the low ones, which a table may use
  // to pick its bucket.
  std::size_t operator()(const Triangle& key) const {
    std::uint64_t h = key[0];
    h = h * 0x9e3779b97f4a7c15ull + key[1];
    h = h * 0x9e3779b97f4a7c15ull + key[2];
    return static_cast<std::size_t>(h ^ (h >> 29));
  }
};

// Every first-layer face must appear exactly once in the second layer. The
// table only answers lookups; its iteration order never reaches a result.
bool faces_match(const triangle_mesh::TriangleMesh& first_layer, const triangle_mesh::TriangleMesh& second_layer) {
  std::unordered_map<Triangle, std::uint32_t, FaceKeyHash> counts;
  counts.reserve(second_layer.triangles.size());
  for (const Triangle& face : second_layer.triangles) ++counts[face_key(face)];
  return std::ranges::all_of(first_layer.triangles, [&](const Triangle& face) {
    const auto found = counts.find(face_key(face));
    // A face listed twice in the second layer has count 2 and fails just as a missing one does.
    return found != counts.end() && found->second == 1;
  });
}

// Corners below n first, then no corner repeated.
std::expected<void, LayerError> check_face_corners(std::span<const Triangle> triangles, std::size_t n) {
  for (std::size_t i = 0; i < triangles.size(); ++i) {
    const Triangle& a = triangles[i];
    const auto face = static_cast<std::uint32_t>(i);
    // All three range tests come before the repeat tests, so with n = 4 the corners {1, 1, 9} give
    // unknown_vertex, not duplicate_vertex.
    if (a[0] >= n || a[1] >= n || a[2] >= n) return std::unexpected(LayerError::unknown_vertex(face));
    if (a[1] == a[2] || a[0] == a[1] || a[0] == a[2]) return std::unexpected(LayerError::duplicate_vertex(face));
  }
  return {};
}

}  // namespace

std::expected<TetrahedralMesh, LayerError> span_layers(const triangle_mesh::TriangleMesh& first_layer,
                                                       const triangle_mesh::TriangleMesh& second_layer) {
  if (first_layer.positions.size() != second_layer.positions.size() ||
      first_layer.triangles.size() != second_layer.triangles.size()) {
    return std::unexpected(LayerError(LayerErrorKind::MeshesNotIsomorphic));
  }
  if (auto finite = check_finite(first_layer.positions); !finite) return std::unexpected(finite.error());
  if (auto finite = check_finite(second_layer.positions); !finite) return std::unexpected(finite.error());
  // Placed after the finite checks, so a layer without faces still fails on a NaN position.
  if (first_layer.triangles.empty()) return TetrahedralMesh{};
  if (!faces_match(first_layer, second_layer)) return std::unexpected(LayerError(LayerErrorKind::MeshesNotIsomorphic));
  // Faces without positions fall to the corner check (UnknownVertex for
  // face 0) rather than passing as an empty layer.
  const std::span<const Triangle> triangles = first_layer.triangles;
  const std::size_t count = first_layer.positions.size();
  if (auto corners = check_face_corners(triangles, count); !corners) return std::unexpected(corners.error());

  // Ensures that 2n fits 32 bits, so the twin index v + n formed in split_prisms cannot wrap.
  const std::uint32_t n = prism_split::layer_vertex_count(count);
  std::vector<fan_walk::FanList> fans = fan_walk::incident_corners(triangles, n);
  for (std::uint32_t v = 0; v < n; ++v) {
    if (auto walked = fan_walk::walk_fan(triangles, v, fans[v]); !walked) return std::unexpected(walked.error());
  }

  TetrahedralMesh result;
  result.positions.reserve(2 * count);
  // The two blocks must stay in this order and be complete, because split_prisms names twins by
  // offset: with n = 4, vertex 1 of the second layer is index 5.
  result.positions.insert(result.positions.end(), first_layer.positions.begin(), first_layer.positions.end());
  result.positions.insert(result.positions.end(), second_layer.positions.begin(), second_layer.positions.end());
  const std::vector<std::uint32_t> order = vertex_order::shuffled_vertex_order(n);
  result.tetrahedrons = prism_split::split_prisms(triangles, fans, n, order);
  for (auto& tetrahedron : result.tetrahedrons) tetrahedron = oriented(tetrahedron, result.positions);
  return result;
}

}  // namespace vossic::tools::layer_span
