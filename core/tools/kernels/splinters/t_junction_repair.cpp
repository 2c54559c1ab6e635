#include "core/tools/kernels/splinters/t_junction_repair.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "core/error/internal_fault.hpp"
#include "core/geometry/axis_aligned_bounding_box.hpp"
#include "core/tools/common/ear_clipping.hpp"
#include "core/tools/common/edge_key.hpp"
#include "core/tools/common/plane_projection.hpp"

namespace vossic::tools::splinters::t_junction_repair {

namespace {

// Edges must run this close to opposite directions to be partners.
constexpr double kOppositeDirections = -0.999;
// Squared share of an edge's length within which a point counts as at a corner.
constexpr double kNearCorner = 1e-4;
// Heron area over squared length up to which a triangle counts as flat.
constexpr double kFlatRatio = 1e-4;
// The sweep window as a share of the mean open-edge length.
constexpr double kWindowDivisor = 10000.0;

const Vector3& position_of(std::span<const Vector3> positions, const SplinterCorner& corner) {
  error::ensure(corner.vertex < positions.size(), "index out of bounds: corner vertex beyond the positions");
  return positions[corner.vertex];
}

// Whether a point at distances a and b from the ends of a segment of length L
// (squared length L2) lies on it, by the Heron area of the three.
bool flat(double a, double b, double length, double squared_length) {
  const double s = (length + a + b) / 2.0;
  const double area = std::sqrt(std::max(0.0, s * (s - a) * (s - b) * (s - length)));
  return area / squared_length <= kFlatRatio;
}

struct EdgeRecord {
  std::size_t face;
  std::size_t corner;
  std::uint32_t count = 0;
};

int sweep_axis(const std::vector<OpenEdge>& edges, std::span<const Vector3> positions) {
  AxisAlignedBoundingBox box;
  for (const OpenEdge& edge : edges) {
    box.add_point(position_of(positions, edge.start));
    box.add_point(position_of(positions, edge.end));
  }
  const Vector3 extent = box.maximum - box.minimum;
  if (extent.z > extent.x && extent.z > extent.y) return 2;
  return extent.y > extent.x ? 1 : 0;
}

// Inserts g's start vertex into the face owning f when it lies on f's edge
// and on the middle of one of that face's current corner pairs.
bool insert_on_edge(const OpenEdge& f, const OpenEdge& g, std::span<const Vector3> positions,
                    std::vector<SplinterFace>& faces) {
  if (f.face == g.face || f.direction.dot(g.direction) > kOppositeDirections) return false;
  const Vector3& p = position_of(positions, g.start);
  const double a2 = (p - position_of(positions, f.start)).length_squared();
  const double b2 = (p - position_of(positions, f.end)).length_squared();
  const double l2 = f.squared_length;
  const double a = std::sqrt(a2), b = std::sqrt(b2);
  const bool on_edge = a2 < l2 && b2 < l2 &&
                       (a2 < l2 * kNearCorner || b2 < l2 * kNearCorner || flat(a, b, std::sqrt(l2), l2));
  if (!on_edge) return false;

  SplinterFace& owner = faces[f.face];
  const std::uint32_t vertex = g.start.vertex;
  auto& corners = owner.corners;
  if (std::any_of(corners.begin(), corners.end(), [&](const SplinterCorner& c) { return c.vertex == vertex; })) {
    return false;
  }
  for (std::size_t j = 0; j < corners.size(); ++j) {
    const Vector3& c = position_of(positions, corners[j]);
    const Vector3& d = position_of(positions, corners[(j + 1) % corners.size()]);
    const double g2 = (d - c).length_squared();
    const double h1 = (p - c).length_squared();
    const double h2 = (p - d).length_squared();
    // The pair refuses points at its own corners, unlike the edge test.
    if (!(h1 < g2 && h2 < g2) || h1 < g2 * kNearCorner || h2 < g2 * kNearCorner ||
        !flat(std::sqrt(h1), std::sqrt(h2), std::sqrt(g2), g2)) {
      continue;
    }
    SplinterCorner inserted;
    // Blended along f, the edge that found the point, not along the pair.
    inserted.clip_corner = surface_clip::ClipCorner::interpolate(f.start.clip_corner, f.end.clip_corner, a / (a + b));
    const double normal_length = inserted.clip_corner.normal.length();
    if (normal_length > 0.0) inserted.clip_corner.normal /= normal_length;
    inserted.clip_corner.position = p;
    inserted.splinter_tetrahedron = corners.front().splinter_tetrahedron;
    inserted.vertex_tetrahedron = g.start.vertex_tetrahedron;
    inserted.vertex = vertex;
    inserted.origin_flag = static_cast<std::uint8_t>(CornerOrigin::Edge);
    corners.insert(corners.begin() + static_cast<std::ptrdiff_t>(j + 1), std::move(inserted));
    return true;
  }
  return false;
}

}  // namespace

std::vector<OpenEdge> merge_sort(std::vector<OpenEdge> edges) {
  if (edges.size() <= 1) return edges;
  const std::size_t half = edges.size() / 2;
  std::vector<OpenEdge> first = merge_sort({std::make_move_iterator(edges.begin()),
                                           std::make_move_iterator(edges.begin() + static_cast<std::ptrdiff_t>(half))});
  std::vector<OpenEdge> second = merge_sort(
      {std::make_move_iterator(edges.begin() + static_cast<std::ptrdiff_t>(half)), std::make_move_iterator(edges.end())});
  std::vector<OpenEdge> merged;
  merged.reserve(edges.size());
  if (second.front().low > first.back().low) {
    std::move(first.begin(), first.end(), std::back_inserter(merged));
    std::move(second.begin(), second.end(), std::back_inserter(merged));
    return merged;
  }
  std::size_t i = 0, j = 0;
  while (i < first.size() && j < second.size()) {
    // Ties go to the second half.
    if (first[i].low < second[j].low) {
      merged.push_back(std::move(first[i++]));
    } else {
      merged.push_back(std::move(second[j++]));
    }
  }
  for (; i < first.size(); ++i) merged.push_back(std::move(first[i]));
  for (; j < second.size(); ++j) merged.push_back(std::move(second[j]));
  return merged;
}

std::vector<OpenEdge> open_edges(std::span<const Vector3> positions, std::span<const SplinterFace> faces) {
  // Records in order of first use; the hash map only finds them.
  std::vector<EdgeRecord> records;
  std::unordered_map<std::uint64_t, std::size_t> record_of;
  for (std::size_t f = 0; f < faces.size(); ++f) {
    const auto& corners = faces[f].corners;
    if (is_cap_tag(faces[f].tag)) continue;
    for (std::size_t i = 0; i < corners.size(); ++i) {
      const auto key = face_reduce::undirected_edge_key(corners[i].vertex, corners[(i + 1) % corners.size()].vertex);
      const auto [it, added] = record_of.try_emplace(key, records.size());
      if (added) records.push_back({f, i});
      ++records[it->second].count;
    }
  }

  std::vector<OpenEdge> edges;
  for (const EdgeRecord& record : records) {
    if (record.count != 1) continue;
    const auto& corners = faces[record.face].corners;
    OpenEdge edge;
    edge.start = corners[record.corner];
    edge.end = corners[(record.corner + 1) % corners.size()];
    edge.face = record.face;
    const Vector3 along = position_of(positions, edge.end) - position_of(positions, edge.start);
    edge.squared_length = along.length_squared();
    edge.direction = along / along.length();
    edges.push_back(std::move(edge));
  }
  if (edges.empty()) return edges;

  const int axis = sweep_axis(edges, positions);
  for (OpenEdge& edge : edges) {
    const double s = position_of(positions, edge.start)[axis];
    const double e = position_of(positions, edge.end)[axis];
    edge.low = std::min(s, e);
    edge.high = std::max(s, e);
  }
  return merge_sort(std::move(edges));
}

std::vector<SplinterFace> split_face(SplinterFace face, std::span<const Vector3> positions) {
  std::vector<Vector3> points;
  points.reserve(face.corners.size());
  for (const SplinterCorner& corner : face.corners) points.push_back(position_of(positions, corner));
  const auto triangles = face_reduce::ear_clipping::clip_ears(face_reduce::project_to_plane(points));
  if (!triangles) return {std::move(face)};
  std::vector<SplinterFace> split;
  split.reserve(triangles->size());
  for (const auto& triangle : *triangles) {
    split.push_back({{face.corners[triangle[0]], face.corners[triangle[1]], face.corners[triangle[2]]}, face.tag});
  }
  return split;
}

void repair_t_junctions(std::span<const Vector3> positions, std::vector<SplinterFace>& faces) {
  const std::vector<OpenEdge> edges = open_edges(positions, faces);
  if (edges.empty()) return;

  double total_length = -0.0;
  for (const OpenEdge& edge : edges) total_length += std::sqrt(edge.squared_length);
  const double window = total_length / static_cast<double>(edges.size()) / kWindowDivisor;

  // The edges keep their recorded corners during the sweep; only the faces grow.
  std::vector<std::uint8_t> changed(faces.size(), 0);
  for (std::size_t q = 0; q < edges.size(); ++q) {
    for (std::size_t r = q + 1; r < edges.size() && edges[r].low <= edges[q].high + window; ++r) {
      if (insert_on_edge(edges[q], edges[r], positions, faces)) changed[edges[q].face] = 1;
      if (insert_on_edge(edges[r], edges[q], positions, faces)) changed[edges[r].face] = 1;
    }
  }

  std::vector<SplinterFace> rebuilt;
  rebuilt.reserve(faces.size());
  for (std::size_t f = 0; f < faces.size(); ++f) {
    if (!changed[f]) {
      rebuilt.push_back(std::move(faces[f]));
      continue;
    }
    for (SplinterFace& piece : split_face(std::move(faces[f]), positions)) rebuilt.push_back(std::move(piece));
  }
  faces = std::move(rebuilt);
}

}  // namespace vossic::tools::splinters::t_junction_repair
