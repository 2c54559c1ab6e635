#pragma once

#include <array>
#include <cmath>
#include <utility>

#include "core/tools/tetrahedralize/kernel/mesh/mesh.hpp"
#include "tests/core/tools/tetrahedralize/fixtures.hpp"

// An octahedron split into eight tetrahedra around a centre point, for the
// smoothing and improvement tests.
namespace vossic::tools::tetrahedralize::star_fixtures {

using Corners = std::array<PointIndex, 4>;

using test_fixtures::total_absolute_volume;
using test_fixtures::triple_product;

// Points 1 to 6 at ±1 on the axes (+x, −x, +y, −y, +z, −z), all on the
// octahedron's surface (type 3); point 7, inner, at `centre`. Every element
// is (face of the octahedron, 7), oriented validly for a centre at the origin.
inline Mesh octahedron_star(const Vector3& centre) {
  Mesh mesh;
  const Vector3 axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Vector3& p : axes) mesh.add_point(p);
  const PointIndex centre_point = mesh.add_point({0, 0, 0});
  mesh.add_face_descriptor({1, 0});
  for (const PointIndex x : {1u, 2u}) {
    for (const PointIndex y : {3u, 4u}) {
      for (const PointIndex z : {5u, 6u}) {
        SurfaceElement face{{x, y, z}, 1};
        Corners element{x, y, z, centre_point};
        // Faces point outward; elements are negative.
        if (mesh.position(x).dot(mesh.position(y).cross(mesh.position(z))) < 0) std::swap(face.corners[1], face.corners[2]);
        if (triple_product(mesh, element) > 0) std::swap(element[1], element[2]);
        mesh.add_surface_element(face);
        VolumeElement volume;
        volume.corners = element;
        volume.domain = 1;
        mesh.add_volume_element(volume);
      }
    }
  }
  mesh.calculate_surfaces_of_node();
  mesh.point(centre_point).position = centre;
  return mesh;
}

}  // namespace vossic::tools::tetrahedralize::star_fixtures
