/* Shared pieces of the tests that read a tetrahedralization: parameters with
 * default anisotropies, the orientation of one tetrahedron, the result seen
 * as a tetrahedral mesh, and a bit-for-bit comparison of two results. */
#ifndef VOSSIC_TESTS_C_TETRAHEDRALIZATION_FIXTURE_H
#define VOSSIC_TESTS_C_TETRAHEDRALIZATION_FIXTURE_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "check.h"
#include "scene_fixture.h"
#include "vossic.h"

/* Parameters with edge length `h`, both anisotropies at their defaults and
 * no density regions. */
static inline VossicTetrahedralizeParameters tetrahedralize_parameters(double h) {
  VossicTetrahedralizeParameters parameters;
  memset(&parameters, 0, sizeof parameters);
  parameters.maximum_edge_length = h;
  CHECK(vossic_anisotropy_default(&parameters.first_anisotropy) == VOSSIC_STATUS_OK);
  CHECK(vossic_anisotropy_default(&parameters.second_anisotropy) == VOSSIC_STATUS_OK);
  return parameters;
}

/* Six times the signed volume of tetrahedron t; valid ones are negative. */
static inline double tetrahedralization_orientation(const VossicTetrahedralizationView* view, size_t t) {
  return box_orientation(view->positions, &view->tetrahedrons[4 * t]);
}

/* The result's positions and tetrahedra as a tetrahedral mesh view, for the
 * mesh queries (boundary faces, the scene). */
static inline VossicTetrahedralMeshView tetrahedralization_mesh(const VossicTetrahedralizationView* view) {
  VossicTetrahedralMeshView mesh;
  mesh.positions = view->positions;
  mesh.position_count = view->position_count;
  mesh.tetrahedrons = view->tetrahedrons;
  mesh.tetrahedron_count = view->tetrahedron_count;
  return mesh;
}

/* Whether two results hold the same positions and tetrahedra, bit for bit,
 * and ignored the same number of density regions. */
static inline int same_tetrahedralizations(const VossicTetrahedralization* a, const VossicTetrahedralization* b) {
  VossicTetrahedralizationView x, y;
  CHECK(vossic_tetrahedralization_view(a, &x) == VOSSIC_STATUS_OK);
  CHECK(vossic_tetrahedralization_view(b, &y) == VOSSIC_STATUS_OK);
  return x.position_count == y.position_count && x.tetrahedron_count == y.tetrahedron_count &&
         x.ignored_density_region_count == y.ignored_density_region_count &&
         memcmp(x.positions, y.positions, x.position_count * sizeof(VossicVector3)) == 0 &&
         memcmp(x.tetrahedrons, y.tetrahedrons, x.tetrahedron_count * 4 * sizeof(uint32_t)) == 0;
}

#endif
