/*
 * Compiles a parsed rule into the tables that rule application reads, and checks that a rule's
 * faces form a closed surface. derive_tables runs the helpers in order of need: the weight tables
 * come before the zone terms and zone positions, the positions before the free sets, and the point
 * distances before the face distances. It takes the text by value and moves the remaining fields
 * out at the end. The text numbers points and faces from 1, so each lookup subtracts 1.
 */
#include "core/tools/tetrahedralize/rules/volume_rule.hpp"

#include <algorithm>
#include <span>
#include <utility>

namespace vossic::tools::tetrahedralize::rules {
namespace {

// Below this distance a free-zone point is the old point it sits on.
constexpr double kCornerDistance = 1e-8;
// The candidate distance of a face none of whose corners is reached yet.
constexpr std::int32_t kBeyondUnreached = kUnreachedDistance + 1;

// Sizes the matrix by coordinates: 5 points of which 4 are old give 3 rows and 12 columns. An
// entry for row 1, column 4 lands at (0, 3), the weight of the second old point's x in the new
// point's x. The old points must not outnumber all points, or the unsigned difference wraps.
DenseMatrix build_transformation(const RuleText& text) {
  const std::size_t new_points = text.points.size() - text.old_point_count;
  DenseMatrix matrix(3 * new_points, 3 * std::size_t{text.old_point_count});
  for (const MatrixEntry& entry : text.matrix_entries) {
    // Entries outside the matrix are dropped; a later one for the same
    // element replaces the earlier.
    if (entry.row < 1 || entry.row > matrix.rows || entry.column < 1 || entry.column > matrix.columns) {
      continue;
    }
    matrix.at(entry.row - 1, entry.column - 1) = entry.coefficient;
  }
  return matrix;
}

// Lists that do not fit are tolerated: missing rows or weights leave the table as constructed, and
// surplus ones are ignored.
DenseMatrix build_table(const std::vector<std::vector<double>>& vectors, std::size_t rows, std::size_t columns) {
  DenseMatrix table(rows, columns);
  for (std::size_t k = 0; k < rows && k < vectors.size(); ++k) {
    const std::size_t n = std::min(vectors[k].size(), columns);
    for (std::size_t c = 0; c < n; ++c) table.at(k, c) = vectors[k][c];
  }
  return table;
}

std::vector<std::uint32_t> find_zone_corners(const RuleText& text) {
  std::vector<std::uint32_t> corners;
  corners.reserve(text.free_zone.size());
  for (const Vector3& z : text.free_zone) {
    std::uint32_t corner = 0;
    // Counting down makes the highest number win when several old points lie within the distance:
    // of points 2 and 4 at one place, 4 is filed. Ending at 1 keeps the unsigned counter from
    // wrapping.
    for (std::uint32_t i = text.old_point_count; i >= 1; --i) {
      if ((z - text.points[i - 1]).length() < kCornerDistance) {
        corner = i;
        break;
      }
    }
    corners.push_back(corner);
  }
  return corners;
}

// Steps over old faces and edges from the first old face.
std::vector<std::int32_t> find_point_distances(const RuleText& text) {
  std::vector<std::int32_t> distance(text.old_point_count, kUnreachedDistance);
  // Without an old face there is no start, and faces[0] would be a new face or nothing at all.
  if (text.old_face_count == 0) return distance;
  for (const std::uint32_t corner : text.faces[0]) distance[corner - 1] = 0;
  // Repeats until a full pass changes nothing. Distances only ever fall and stay at 0 or above, so
  // the loop ends. Old faces and edges may name old points only, since distance has no entry for
  // others.
  for (bool changed = true; changed;) {
    changed = false;
    for (std::uint32_t f = 0; f < text.old_face_count; ++f) {
      const RuleFace& face = text.faces[f];
      std::int32_t m = distance[face[0] - 1];
      for (const std::uint32_t c : face) m = std::min(m, distance[c - 1]);
      // A face with corner distances 0, 0 and unreached offers 1, which the third corner takes.
      // With no corner reached, the offer lies above every stored distance and changes nothing.
      const std::int32_t candidate = m >= kUnreachedDistance ? kBeyondUnreached : m + 1;
      for (const std::uint32_t c : face) {
        if (distance[c - 1] > candidate) {
          distance[c - 1] = candidate;
          changed = true;
        }
      }
    }
    // An edge passes a distance on in both directions. Two unreached ends stay as they are,
    // because one more than the unreached value is not smaller, and that sum still fits 32 bits.
    for (const RuleEdge& edge : text.edges) {
      std::int32_t& a = distance[edge[0] - 1];
      std::int32_t& b = distance[edge[1] - 1];
      if (b + 1 < a) {
        a = b + 1;
        changed = true;
      }
      if (a + 1 < b) {
        b = a + 1;
        changed = true;
      }
    }
  }
  return distance;
}

}  // namespace

std::vector<Vector3> transformed_points(const DenseMatrix& table, std::span<const Vector3> points) {
  std::vector<Vector3> result(table.rows);
  std::vector<double> coordinate(points.size());
  // The weights are the same for all three axes, so each axis is multiplied as a vector of its
  // own.
  for (int axis = 0; axis < 3; ++axis) {
    for (std::size_t i = 0; i < points.size(); ++i) coordinate[i] = points[i][axis];
    const std::vector<double> values = table.multiply_vector(coordinate);
    for (std::size_t k = 0; k < values.size(); ++k) result[k][axis] = values[k];
  }
  return result;
}

VolumeRule derive_tables(RuleText text) {
  VolumeRule rule;
  const std::size_t point_count = text.points.size();
  const std::size_t zone_count = text.free_zone.size();
  rule.transformation = build_transformation(text);
  rule.zone_table = build_table(text.free_zone_coefficients, zone_count, point_count);
  rule.limit_table = build_table(text.limit_coefficients, zone_count, point_count);
  // Must follow both tables, whose nonzero weights it files.
  rule.make_zone_terms();
  rule.zone_corners = find_zone_corners(text);
  rule.checks = text.orientations;
  rule.checks.insert(rule.checks.end(), text.elements.begin(), text.elements.end());
  // The rules of quality 100 and above keep their zone as written; the others
  // take it from the table, which equals the written position for zones given
  // as combinations up to the single-precision weights.
  rule.free_zone_points = text.quality > 99 ? text.free_zone : transformed_points(rule.zone_table, text.points);
  // A rule that names no free sets gets a single one holding every free-zone point, numbered from
  // 1.
  if (text.free_sets.empty()) {
    std::vector<std::uint32_t> all(zone_count);
    for (std::size_t k = 0; k < zone_count; ++k) all[k] = static_cast<std::uint32_t>(k + 1);
    text.free_sets.push_back(std::move(all));
  }
  for (auto& numbers : text.free_sets) rule.free_sets.push_back(free_set(std::move(numbers), rule.free_zone_points));
  rule.point_distances = find_point_distances(text);
  for (std::uint32_t f = 0; f < text.old_face_count; ++f) {
    // Corners at 0, 1 and 1 give 2. Three unreached corners sum to 644245092, which still fits.
    std::int32_t sum = 0;
    for (const std::uint32_t c : text.faces[f]) sum += rule.point_distances[c - 1];
    rule.face_distances.push_back(sum);
  }
  // Unreached distances do not count against the limit. A face with even one unreached corner sums
  // to at least kUnreachedDistance, so it is passed over as well.
  const auto shallow = [](std::span<const std::int32_t> distances, std::int32_t most) {
    return std::ranges::all_of(distances, [most](std::int32_t d) { return d >= kUnreachedDistance || d <= most; });
  };
  rule.shallow_distances =
      shallow(rule.point_distances, kShallowPointDistance) && shallow(rule.face_distances, kShallowFaceDistance);
  // The moves empty the text, so they come after everything above that reads its points, faces and
  // elements.
  rule.name = std::move(text.name);
  rule.quality = text.quality;
  rule.flags = std::move(text.flags);
  rule.points = std::move(text.points);
  rule.tolerances = std::move(text.tolerances);
  rule.faces = std::move(text.faces);
  rule.deleted_faces = std::move(text.deleted_faces);
  rule.edges = std::move(text.edges);
  rule.elements = std::move(text.elements);
  rule.old_point_count = text.old_point_count;
  rule.old_face_count = text.old_face_count;
  return rule;
}

bool VolumeRule::has_flag(char c) const { return std::ranges::find(flags, c) != flags.end(); }

// Counts the uses of each point first, then pairs the edges. New faces take part as written and
// old faces only when deleted; if no face takes part, the answer is true.
bool VolumeRule::faces_close_up() const {
  std::vector<bool> participates(faces.size(), false);
  for (std::size_t f = old_face_count; f < faces.size(); ++f) participates[f] = true;
  for (const std::uint32_t d : deleted_faces) participates[d - 1] = true;
  std::vector<int> use(points.size(), 0);
  for (std::size_t f = 0; f < faces.size(); ++f) {
    if (!participates[f]) continue;
    for (const std::uint32_t c : faces[f]) ++use[c - 1];
  }
  // A point used by just one face has two edges there that no other face can pair, so the rule
  // fails before the slower edge search.
  if (std::ranges::find(use, 1) != use.end()) return false;
  // Deleted faces enter reversed: a closed surface leaves no edge unpaired.
  std::vector<std::array<std::uint32_t, 2>> open;
  for (std::size_t f = 0; f < faces.size(); ++f) {
    if (!participates[f]) continue;
    const RuleFace& face = faces[f];
    const bool reversed = f < old_face_count;
    for (int e = 0; e < 3; ++e) {
      std::array<std::uint32_t, 2> edge{face[e], face[(e + 1) % 3]};
      // Deleted face (1, 2, 3) enters edge 1-2 as 2-1; a new face (1, 2, 4) brings 1-2, finds 2-1
      // waiting and removes it.
      if (reversed) std::swap(edge[0], edge[1]);
      const std::array<std::uint32_t, 2> back{edge[1], edge[0]};
      if (std::ranges::find(open, back) != open.end()) {
        std::erase(open, back);
      } else {
        open.push_back(edge);
      }
    }
  }
  return open.empty();
}

}  // namespace vossic::tools::tetrahedralize::rules
