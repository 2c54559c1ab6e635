// The closed cages the tetrahedralization benchmark meshes, built in memory:
// outward triangles over points, as vossic_tetrahedralize takes them.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "vossic.h"

namespace vossic_bench {

struct Cage {
  std::vector<VossicVector3> points;
  std::vector<std::array<std::uint32_t, 3>> triangles;  // outward (counter-clockwise seen from outside)
};

// The unit cube with an n × n grid of squares per face (12n² triangles).
Cage grid_cube(int n);

// The octahedron split into four `levels` times onto the unit sphere
// (8·4^levels triangles).
Cage sphere(int levels);

// The icosahedron with each face cut into n × n triangles, its points put
// on the unit sphere (20n² triangles; n = 100 gives 200,000).
Cage icosphere(int n);

// A non-convex cage: the unit cube without the prism x, y > 1/2 (an L-shaped
// prism), on a grid of 2n steps per side.
Cage l_prism(int n);

// A torus about the y axis (major radius 1, tube radius `tube`), with
// `around` quads about the axis and `across` about the tube, each split into
// two triangles (2·around·across triangles).
Cage torus(int around, int across, double tube);

// A thin blade: the box [0, length] × [−width/2, width/2] ×
// [−thickness/2, thickness/2] on a grid of `steps` squares per axis, each
// split into two triangles, twisted about its length by `twist` radians per
// unit and bent about the y axis onto `radius`: long narrow triangles on two
// close, curved walls, as on a turbine's blades.
Cage blade(double length, double width, double thickness, std::array<int, 3> steps, double radius, double twist);

}  // namespace vossic_bench
