// Closed, outward, crossing-free cages of the kinds that trip a
// tetrahedral mesher (thin walls between long triangles, hair-thin needles,
// flat pyramids over many coplanar points, star shapes with points pulled
// far out and in), shells nested the wrong way that must be refused, and
// the renumberings and exact power-of-two scalings under which every cage
// must still mesh.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "tetrahedralize/cages.hpp"

namespace vossic_bench {

// A straight pipe along z: outer radius `outer`, wall `wall`, `segments`
// points around each of its `rings` rings (2: one ring of long triangles
// along), annular end caps; numbered cap by cap, outer ring before inner.
Cage pipe(int segments, double outer, double wall, double length, int rings);

// A hollow box of side `side` and wall `wall`: the outer cube outward, the
// inner one (its cavity) turned inward, each face one quad.
Cage thin_box(double side, double wall);

// A hollow tee of wall `wall`: a bar [0, 3] × [0, 1] × [0, 1] over a stem
// [1, 2] × [0, 1] × [−2, 0], its cavity the same tee shrunk by the wall,
// every face split on one grid of the walls' planes (two shells, the
// cavity's turned inward).
Cage thin_tee(double wall);

// A pipe tee with flanges as a CSG library writes the union of its tubes:
// a run 100 long, a branch 50 high, outer radius 15, wall `wall`, flanges of
// radius 22 at the three ends, `segments` (a multiple of 4) sides around;
// the long wall triangles meet the seams where the tubes cross.
Cage pipe_tee(int segments, double wall);

// A hex nut with a round bore of `segments` sides (a multiple of 12), its
// ends fanned from the hexagon's corners as a CSG library writes the
// difference of a prism and a cylinder: triangles narrower than a degree.
Cage hex_nut(int segments);

// A spur gear of `teeth` trapezoid teeth with a round bore of `segments`
// sides, its ends zipped between the outline and the bore by angle as a CSG
// library writes a face with a hole: long fans over sub-degree segments.
Cage gear(int teeth, int segments);

// A round flange with a bore and `holes` bolt holes (5 to 12), every circle
// of `segments` sides (a multiple of 4 and of `holes`), each face fanned
// around its bolt holes as a CSG library writes the difference of a disc and
// cylinders: triangles narrower than a degree beside each hole.
Cage flange(int holes, int segments);

// An L bracket with a filleted inner corner, a rounded outer one and a round
// hole of `segments` sides (a multiple of 4) through each leg, the leg faces
// fanned around their holes as a CSG library writes them.
Cage bracket(int segments);

// An 8-sided-or-other tube of radius `radius` and length 1 with `rings`
// rings, closed by fans to a centre point at each end.
Cage needle(int sides, double radius, int rings);

// A pyramid of height `height` over an n × n grid of coplanar points on a
// square of side `side`.
Cage flat_pyramid(int n, double side, double height);

// A cube with a 3 × 3 grid per face put on the unit sphere, eight of its
// points (picked by `seed`) pulled out or in by powers of ten from 1e-4 to
// 1e3 along their rays: star-shaped about the centre.
Cage star(unsigned seed);

// A cube of side 3 holding a cube of side 1 that faces outward too: a
// region counted twice, to be refused with 27.
Cage nested_shells();

// The cage with its points, triangles and the corners within each
// triangle renumbered by a permutation drawn from `seed`.
Cage renumbered(Cage cage, unsigned seed);

// The cage scaled by 2^exponent, exactly.
Cage scaled(Cage cage, int exponent);

// A generated cage by name: Pipe/segments/outer/wall/length/rings,
// ThinBox/side/wall, ThinTee/wall, PipeTee/segments/wall, HexNut/segments, Gear/teeth/segments,
// Flange/holes/segments, Bracket/segments,
// Needle/sides/radius/rings, FlatPyramid/n/side/height,
// Star/seed, NestedShells.
std::expected<Cage, std::string> hard_cage(const std::string& name);

}  // namespace vossic_bench
