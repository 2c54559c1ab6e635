/*
 * Flattens each face into 2-D and judges its outer loop by how the direction turns from corner to
 * corner. The array from planar_positions is meant for convexity_issues, which cuts out the slice
 * of one outer loop and hands it to corner_turns. Slices are taken by surface corner number, so
 * the planar array must stay parallel to corner_positions.
 */
#include "core/tools/mesh_verification/convexity.hpp"

#include <algorithm>
#include <cmath>

namespace vossic::tools::mesh_verification::convexity {

namespace {

using namespace mesh_issue;

constexpr double full_turn = 6.283185307179586;
constexpr double quarter_turn = 1.5707963267948966;
constexpr double degrees_per_radian = 57.29577951308232;
// Turns this close to 0 are straight corners bent by rounding, not reflex ones.
constexpr double reflex_limit = -0x1p-48;

}  // namespace

std::vector<Vector2> planar_positions(const Surface& surface) {
  std::vector<Vector2> planar(surface.corner_positions.size());
  for (const surface::Face& face : surface.faces) {
    const Vector3& n = surface.outer_loop(face).plane.normal;
    const Vector3& origin = surface.corner_positions[face.corners.start];
    // A frame without a branch on the normal's direction, both axes flipped
    // with the sign of nz so the frame stays right-handed about n.
    const double s = n.z < 0.0 ? -1.0 : 1.0;
    // w is |n.z| + 1, at least 1, so the divisions below need no guard. For n = (0, 0, -1) the
    // frame maps d to (-d.x, d.y), the mirrored x that seen from below keeps the winding.
    const double w = n.z * s + 1.0;
    const double a = 1.0 - n.x * n.x / w;
    const double b = n.x * n.y / w;
    const double c = 1.0 - n.y * n.y / w;
    for (std::uint64_t k = face.corners.start; k < face.corners.end; ++k) {
      const Vector3 d = surface.corner_positions[k] - origin;
      planar[k] = {(a * d.x - b * d.y) * s - n.x * d.z, (c * d.y - b * d.x) - n.y * s * d.z};
    }
  }
  return planar;
}

std::vector<double> corner_turns(std::span<const Vector2> loop) {
  const std::size_t n = loop.size();
  std::vector<double> turns(n);
  for (std::size_t k = 0; k < n; ++k) {
    // Adding n before the modulo keeps the unsigned index from wrapping at k = 0, where the
    // previous corner is the last one.
    const Vector2 e = loop[k] - loop[(k + n - 1) % n];
    const Vector2 f = loop[(k + 1) % n] - loop[k];
    turns[k] = std::atan2(e.x * f.y - e.y * f.x, e.x * f.x + e.y * f.y);
  }
  return turns;
}

void convexity_issues(const Surface& surface, std::span<const Vector2> planar, bool report_concave_faces,
                      MeshIssues& issues) {
  for (std::size_t f = 0; f < surface.faces.size(); ++f) {
    const auto face = static_cast<std::uint32_t>(f);
    const surface::CornerRange outer = surface.outer_loop(surface.faces[f]).corners;
    const std::vector<double> turns = corner_turns(planar.subspan(outer.start, outer.size()));

    double sharpest = 0.0;
    bool reflex = false;
    for (double turn : turns) {
      if (turn < reflex_limit && (!reflex || turn < sharpest)) {
        sharpest = turn;
        reflex = true;
      }
    }
    // Reflex turns are negative, so a turn of -π/2 is reported as 180 + 90 = 270 degrees.
    if (reflex && report_concave_faces) issues.push_back(ConcaveFace{face, 180.0 - sharpest * degrees_per_radian});

    double sum = -0.0;
    for (double turn : turns) sum += turn;
    // The turns of a closed loop add up to whole full turns: a figure of eight gives 0, a
    // clockwise loop -2π. A quarter turn of slack therefore absorbs rounding without letting
    // either pass.
    if (std::fabs(sum - full_turn) > quarter_turn || turns.empty()) issues.push_back(TangledFace{face});
  }
}

}  // namespace vossic::tools::mesh_verification::convexity
