/*
 * Weighs sets of candidate tetrahedra for the swap operators and files the live elements at each
 * mesh point. A set's value is its summed shape badness plus one penalty if a member is illegal;
 * the bounded variant stops once the sum must reach the bound, which spares the legality tests.
 * The row constructor passes over the elements twice, first counting, then filing.
 */
#include "core/tools/tetrahedralize/improvement/swap_values.hpp"

#include <limits>
#include <string>

#include "core/error/internal_fault.hpp"

namespace vossic::tools::tetrahedralize::improvement::swap_values {

bool candidate_is_legal(Mesh& mesh, const Corners& corners) {
  VolumeElement candidate;
  candidate.corners = corners;
  return mesh.is_legal(candidate);
}

double configuration_value(Mesh& mesh, std::span<const Corners> tetrahedra) {
  return with_penalty(mesh, tetrahedra, badness_sum(mesh, tetrahedra));
}

double badness_sum(const Mesh& mesh, std::span<const Corners> tetrahedra) {
  double value = 0.0;
  for (const Corners& t : tetrahedra) value += shape_badness(mesh, t);
  return value;
}

double with_penalty(Mesh& mesh, std::span<const Corners> tetrahedra, double badness) {
  for (const Corners& t : tetrahedra) {
    if (!candidate_is_legal(mesh, t)) return badness + kIllegalPenalty;
  }
  return badness;
}

double badness_sum_reaching(const Mesh& mesh, std::span<const Corners> tetrahedra, double bound) {
  const bool bounded = bound < kBoundedSum;
  double value = 0.0;
  for (std::size_t i = 0; i < tetrahedra.size(); ++i) {
    value += shape_badness(mesh, tetrahedra[i]);
    // Written as a negation so that a NaN sum or bound also stops here.
    if (!(value < bound)) return value;
    // With three tetrahedra, a bound of 3 and a first badness of 1.5, least is 1.5 + 0.99 · 2 =
    // 3.48, so the other two are never computed.
    const double least = value + kRestLeast * static_cast<double>(tetrahedra.size() - 1 - i);
    if (bounded && least >= bound) return least;
  }
  return value;
}

double configuration_value_below(Mesh& mesh, std::span<const Corners> tetrahedra, double bound) {
  const double value = badness_sum_reaching(mesh, tetrahedra, bound);
  if (!(value < bound)) return std::numeric_limits<double>::infinity();
  return with_penalty(mesh, tetrahedra, value);
}

double orientation(const Mesh& mesh, const Corners& corners) {
  const Vector3& p0 = mesh.position(corners[0]);
  return (mesh.position(corners[1]) - p0).dot((mesh.position(corners[2]) - p0).cross(mesh.position(corners[3]) - p0));
}

ElementRows::ElementRows(const Mesh& mesh)
    : point_count_(mesh.points().size()), start_points_(mesh.points().size()), start_(mesh.points().size()) {
  // One range test covers an element's four numbers (a number out of range
  // is an internal fault, raised for the culprit corner by corner).
  const std::size_t points = mesh.points().size();
  // Point numbers start at 1, and 0 − 1 wraps to a huge value, so one comparison catches both zero
  // and numbers past the end.
  const auto beyond = [points](PointIndex k) { return static_cast<unsigned>(std::size_t{k - 1u} >= points); };
  for (const VolumeElement& element : mesh.volume_elements()) {
    if (element.deleted) continue;
    const auto& c = element.corners;
    if ((beyond(c[0]) | beyond(c[1]) | beyond(c[2]) | beyond(c[3])) != 0) [[unlikely]] {
      for (const PointIndex corner : c) mesh.point(corner);
    }
    for (const PointIndex corner : c) start_.count(corner);
  }
  // The counts size the rows, so all counting must come before this, and the filing pass must skip
  // the same deleted elements.
  start_.place();
  for (std::size_t e = 0; e < mesh.volume_elements().size(); ++e) {
    const VolumeElement& element = mesh.volume_element(e);
    if (element.deleted) continue;
    for (const PointIndex corner : element.corners) start_.file(corner, static_cast<ElementIndex>(e));
  }
}

void ElementRows::no_row(PointIndex point) {
  error::fault("the element rows have no row for point " + std::to_string(point));
}

}  // namespace vossic::tools::tetrahedralize::improvement::swap_values
