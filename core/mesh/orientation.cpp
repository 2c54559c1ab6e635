/*
 * Classifies tetrahedrons by their signed orientation value and stops at the first one in a mesh
 * that is not valid.
 */
#include "core/mesh/orientation.hpp"

#include <cmath>
#include <cstdint>

#include "core/geometry/tetrahedron.hpp"

namespace vossic::mesh::orientation {

double orientation_value(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3) {
  return Tetrahedron{{p0, p1, p2, p3}}.orientation_value();
}

std::optional<DegenerateKind> degenerate_kind(double value) {
  if (std::isfinite(value) && value < kValidBelow) return std::nullopt;
  // The order of tests decides the kind: −1e-12 is not below the valid limit, too large for flat
  // and not positive, so it falls through to TooSmall. NaN fails every comparison and ends there
  // too.
  if (std::fabs(value) <= kFlatMagnitude) return DegenerateKind::Flat;
  if (value > kFlatMagnitude) return DegenerateKind::Inverted;
  return DegenerateKind::TooSmall;
}

Result<void> check_orientation(const TetrahedralMesh& mesh) {
  // Establishes that the corner indices used below lie inside positions.
  if (auto structure = tetrahedral_mesh::check_structure(mesh); !structure) return structure;
  const auto& p = mesh.positions;
  for (std::size_t t = 0; t < mesh.tetrahedrons.size(); ++t) {
    const auto& n = mesh.tetrahedrons[t];
    const double v = orientation_value(p[n[0]], p[n[1]], p[n[2]], p[n[3]]);
    if (const auto kind = degenerate_kind(v)) {
      return std::unexpected(Error::degenerate_tetrahedron(static_cast<std::uint32_t>(t), *kind));
    }
  }
  return {};
}

}  // namespace vossic::mesh::orientation
