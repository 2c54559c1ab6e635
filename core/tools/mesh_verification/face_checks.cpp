/*
 * Runs four independent tests over the faces and appends what they find to the caller's issue
 * list. The tests read planes, non-planarity and unique vertex numbers that the surface already
 * holds, and measure distances and angles from its corner positions. No test needs another to have
 * run, so the order of calls affects just the order of the issues.
 */
#include "core/tools/mesh_verification/face_checks.hpp"

#include <cmath>

namespace vossic::tools::mesh_verification::face_checks {

namespace {

using namespace mesh_issue;

constexpr double full_turn = 6.283185307179586;
constexpr double degrees_per_radian = 57.29577951308232;

std::uint32_t as_u32(std::uint64_t value) { return static_cast<std::uint32_t>(value); }

// Compares every corner with each later one of the same face, so the work grows with the square of
// the corner count. Reported corner numbers count from the face's first corner: surface corners 12
// and 15 of a face starting at 10 become the pair (2, 5).
void corner_pair_issues(const Surface& surface, std::uint32_t face_index, const surface::Face& face,
                        double limit_squared, MeshIssues& issues) {
  const double radius = surface.unique_vertices.radius;
  const std::uint64_t start = face.corners.start;
  for (std::uint64_t i = start; i < face.corners.end; ++i) {
    for (std::uint64_t j = i + 1; j < face.corners.end; ++j) {
      const CornerPair pair{as_u32(i - start), as_u32(j - start)};
      if (surface.corners[i].unique == surface.corners[j].unique) {
        // Skipping the distance test here keeps a repeated vertex from being reported a second
        // time as a close pair.
        issues.push_back(RepeatedVertex{face_index, pair});
        continue;
      }
      const double squared = (surface.corner_positions[j] - surface.corner_positions[i]).length_squared();
      // Exactly 0 catches distinct positions whose squared distance underflows.
      if (squared == 0.0 || squared < limit_squared) {
        const double distance = std::sqrt(squared);
        issues.push_back(CloseCorners{face_index, pair, distance, distance / radius});
      }
    }
  }
}

}  // namespace

void degeneracy_issues(const Surface& surface, MeshIssues& issues, double tolerance) {
  const double radius = surface.unique_vertices.radius;
  // Squared once here so that the pair loop needs a square root just for pairs it reports. With
  // tolerance 0.001 and radius 2 the limit is 0.000004, a distance of 0.002.
  const double limit_squared = ((tolerance * tolerance) * radius) * radius;
  for (std::size_t f = 0; f < surface.faces.size(); ++f) {
    const surface::Face& face = surface.faces[f];
    const auto face_index = as_u32(f);
    if (surface.outer_loop(face).plane.degenerate) issues.push_back(DegenerateFace{face_index});
    // The first loop is the outer one, so holes start one later and are numbered from 0: with
    // loop_start 5, loop 6 is hole 0.
    for (std::uint64_t loop = face.loop_start + 1; loop < face.loop_end; ++loop) {
      if (surface.loops[loop].plane.degenerate) {
        issues.push_back(DegenerateHole{face_index, as_u32(loop - face.loop_start - 1)});
      }
    }
    corner_pair_issues(surface, face_index, face, limit_squared, issues);
  }
}

void small_angle_issues(const Surface& surface, MeshIssues& issues, double minimum_angle) {
  for (std::size_t f = 0; f < surface.faces.size(); ++f) {
    const std::span<const Vector3> p = surface.corner_positions_of(surface.outer_loop(surface.faces[f]).corners);
    const std::size_t n = p.size();
    // Starts above any angle the loop can yield, since those end at π.
    double smallest = full_turn;
    for (std::size_t k = 0; k < n; ++k) {
      const Vector3 a = p[(k + n - 1) % n] - p[k];
      const Vector3 b = p[(k + 1) % n] - p[k];
      // The cross product's length carries no sign, so the angle lies in [0, π] and a reflex
      // corner of 270 degrees reads as 90. The rescued length keeps the angle of very short edges
      // from collapsing to 0 when the squares underflow. In a loop of two corners a equals b,
      // which gives 0.
      const double angle = std::fabs(std::atan2(loop_plane::rescued_length(a.cross(b)), a.dot(b)));
      if (angle < smallest) smallest = angle;  // a NaN angle never counts
    }
    if (minimum_angle > smallest) issues.push_back(SmallAngle{as_u32(f), smallest * degrees_per_radian});
  }
}

void non_planar_issues(const Surface& surface, MeshIssues& issues, double tolerance) {
  for (std::size_t f = 0; f < surface.faces.size(); ++f) {
    const double deviation = surface.faces[f].non_planarity;
    // The comparison is strict: a deviation equal to the tolerance passes, and so does NaN.
    if (deviation > tolerance) issues.push_back(NonPlanarFace{as_u32(f), deviation});
  }
}

void hole_issues(const Surface& surface, MeshIssues& issues) {
  for (std::size_t f = 0; f < surface.faces.size(); ++f) {
    const surface::Face& face = surface.faces[f];
    // The loop count includes the outer loop, hence one less for the holes.
    if (face.loop_count() > 1) issues.push_back(FaceHoles{as_u32(f), as_u32(face.loop_count() - 1)});
  }
}

}  // namespace vossic::tools::mesh_verification::face_checks
