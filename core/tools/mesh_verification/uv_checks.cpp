/*
 * Looks for UV trouble one face at a time. The pairwise pass marks corners that share a UV,
 * separately per channel, and the affine pass then leaves those marked corners out, so the order
 * of the two passes matters. The affine pass picks a reference triangle, solves the map from its
 * UVs to its planar points and measures how far the other corners land from theirs. Corner indices
 * are absolute in the planar and channel arrays, but relative to the face's first corner in the
 * flags and in the reported issues.
 */
#include "core/tools/mesh_verification/uv_checks.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

namespace vossic::tools::mesh_verification::uv_checks {

namespace {

using namespace mesh_issue;

// This also sizes the per-face flag array, so uv_issues clamps the channel count to it before
// indexing.
constexpr std::size_t channel_limit = 2;

// x = a·u + b·v + c and y = d·u + e·v + f: from a UV to a planar position.
struct AffineMap {
  std::array<double, 3> x{};
  std::array<double, 3> y{};

  Vector2 apply(const Vector2& uv) const {
    return {x[0] * uv.x + x[1] * uv.y + x[2], y[0] * uv.x + y[1] * uv.y + y[2]};
  }
};

// Solves the 3×3 system with rows (u, v, 1) and right-hand columns x and y by
// Gaussian elimination with complete pivoting; none when a pivot is exactly 0
// (the three UVs on one line).
std::optional<AffineMap> solve_map(const std::array<Vector2, 3>& uv, const std::array<Vector2, 3>& xy) {
  std::array<std::array<double, 5>, 3> m{};
  for (int r = 0; r < 3; ++r) m[r] = {uv[r].x, uv[r].y, 1.0, xy[r].x, xy[r].y};
  std::array<int, 3> column_of{0, 1, 2};  // unknown held by each column after exchanges
  for (int k = 0; k < 3; ++k) {
    int pivot_row = k;
    int pivot_column = k;
    // Starting below zero means the first entry is taken even when the remaining block is all
    // zero; the zero pivot is then caught below.
    double largest = -1.0;
    for (int r = k; r < 3; ++r) {
      for (int c = k; c < 3; ++c) {
        if (std::fabs(m[r][c]) > largest) {  // the first of equals, row-major, wins
          largest = std::fabs(m[r][c]);
          pivot_row = r;
          pivot_column = c;
        }
      }
    }
    std::swap(m[k], m[pivot_row]);
    if (pivot_column != k) {
      // Exchanging columns reorders the unknowns, so column_of has to follow. The pivot search
      // stops before column 3, so the right-hand sides are never moved.
      for (auto& row : m) std::swap(row[k], row[pivot_column]);
      std::swap(column_of[k], column_of[pivot_column]);
    }
    // UVs (0,0), (1,1) and (2,2) get here: the first two pivots are 2 and 1, the last row is then
    // all zero, and no map is returned.
    if (m[k][k] == 0.0) return std::nullopt;
    for (int r = k + 1; r < 3; ++r) {
      const double factor = m[r][k] / m[k][k];
      for (int c = k; c < 5; ++c) m[r][c] -= factor * m[k][c];
    }
  }
  AffineMap map;
  for (int rhs = 0; rhs < 2; ++rhs) {
    std::array<double, 3> solution{};
    // Back substitution runs from the last unknown, because row k needs the solutions of the
    // columns after it.
    for (int k = 2; k >= 0; --k) {
      double value = m[k][3 + rhs];
      for (int c = k + 1; c < 3; ++c) value -= m[k][c] * solution[c];
      solution[k] = value / m[k][k];
    }
    std::array<double, 3>& target = rhs == 0 ? map.x : map.y;
    // Writing through column_of undoes the column exchanges, so the target holds the factors of u,
    // v and 1 in that order.
    for (int k = 0; k < 3; ++k) target[column_of[k]] = solution[k];
  }
  return map;
}

// The triple of outer-loop corners, not flagged, whose smallest height is
// largest; only positive heights count, a later triple must be strictly
// better.
std::optional<std::array<std::uint64_t, 3>> reference_triangle(std::span<const Vector2> planar,
                                                               surface::CornerRange outer,
                                                               const std::vector<bool>& flagged, std::uint64_t start) {
  std::optional<std::array<std::uint64_t, 3>> best;
  double best_score = 0.0;
  // All triples a < b < c are tried, so the work grows with the cube of the loop's corner count.
  for (std::uint64_t a = outer.start; a < outer.end; ++a) {
    if (flagged[a - start]) continue;
    for (std::uint64_t b = a + 1; b < outer.end; ++b) {
      if (flagged[b - start]) continue;
      for (std::uint64_t c = b + 1; c < outer.end; ++c) {
        if (flagged[c - start]) continue;
        const Vector2 ab = planar[b] - planar[a];
        const Vector2 bc = planar[c] - planar[b];
        const Vector2 ca = planar[a] - planar[c];
        const double lab = std::hypot(ab.x, ab.y);
        const double lbc = std::hypot(bc.x, bc.y);
        const double lca = std::hypot(ca.x, ca.y);
        // A zero side would be divided by below, and such a triple has no usable shape anyway.
        if (lab == 0.0 || lbc == 0.0 || lca == 0.0) continue;
        const double area = std::fabs(ab.cross(planar[c] - planar[a]));
        // The cross product is twice the area, so dividing it by a side gives the height over that
        // side. Points (0,0), (4,0) and (0,3) give 12 over 4, 5 and 3, that is heights 3, 2.4 and
        // 4, and score 2.4.
        const double score = std::fmin(std::fmin(area / lab, area / lbc), area / lca);
        if (score > best_score) {
          best_score = score;
          best = {a, b, c};
        }
      }
    }
  }
  return best;
}

// The caller must have checked that uv_tolerance holds a value, as it is dereferenced here. A face
// without a usable reference triangle, or whose reference UVs lie on one line, adds no issue.
void affine_issues(const Surface& surface, const UvInput& input, std::uint32_t f, std::size_t channel,
                   const std::vector<bool>& flagged, MeshIssues& issues) {
  const surface::Face& face = surface.faces[f];
  const std::uint64_t start = face.corners.start;
  const std::vector<Vector2>& uvs = input.channels[channel];
  const auto reference = reference_triangle(input.planar, surface.outer_loop(face).corners, flagged, start);
  if (!reference) return;
  const auto [a, b, c] = *reference;
  const auto map = solve_map({uvs[a], uvs[b], uvs[c]}, {input.planar[a], input.planar[b], input.planar[c]});
  if (!map) return;
  // The limit scales with the face: tolerance 0.01 and radius 5 allow 0.05, and a corner 0.2 away
  // is reported as 0.04, relative to the radius again.
  const double limit = *input.uv_tolerance * face.radius;
  for (std::uint64_t g = start; g < face.corners.end; ++g) {
    // The reference corners define the map, so testing them would only measure rounding. The loop
    // covers the whole face, so corners of hole loops are tested against the outer loop's map too.
    if (g == a || g == b || g == c || flagged[g - start]) continue;
    const Vector2 mapped = map->apply(uvs[g]);
    const double deviation = std::hypot(mapped.x - input.planar[g].x, mapped.y - input.planar[g].y);
    if (deviation > limit) {
      issues.push_back(NonAffineUv{f, static_cast<std::uint32_t>(g - start), static_cast<std::uint32_t>(channel),
                                   deviation / face.radius});
    }
  }
}

}  // namespace

void uv_issues(const Surface& surface, const UvInput& input, MeshIssues& issues) {
  const std::size_t channels = std::min(input.channels.size(), channel_limit);
  for (std::size_t f = 0; f < surface.faces.size(); ++f) {
    const surface::Face& face = surface.faces[f];
    const auto face_index = static_cast<std::uint32_t>(f);
    const std::uint64_t start = face.corners.start;
    std::array<std::vector<bool>, channel_limit> flagged;
    for (auto& flags : flagged) flags.assign(face.corners.size(), false);

    if (input.coincident_check) {
      for (std::uint64_t i = start; i < face.corners.end; ++i) {
        for (std::uint64_t j = i + 1; j < face.corners.end; ++j) {
          // Corners at the same planar point may share a UV; only different points falling on one
          // UV count.
          if (input.planar[i] == input.planar[j]) continue;
          for (std::size_t channel = 0; channel < channels; ++channel) {
            if (!(input.channels[channel][i] == input.channels[channel][j])) continue;
            issues.push_back(CoincidentUvs{face_index, static_cast<std::uint32_t>(channel),
                                           static_cast<std::uint32_t>(i - start), static_cast<std::uint32_t>(j - start)});
            flagged[channel][i - start] = true;
            flagged[channel][j - start] = true;
          }
        }
      }
    }

    // A lone triangle's UVs are always affine.
    const bool lone_small_loop = face.loop_count() == 1 && face.corners.size() <= 3;
    // The negated comparison also skips a face whose non-planarity is NaN, which a plain
    // greater-than test would let through.
    if (!input.uv_tolerance || !(face.non_planarity <= input.planarity_tolerance) || channels == 0 ||
        lone_small_loop) {
      continue;
    }
    for (std::size_t channel = 0; channel < channels; ++channel) {
      affine_issues(surface, input, face_index, channel, flagged[channel], issues);
    }
  }
}

}  // namespace vossic::tools::mesh_verification::uv_checks
