#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The inputs the planar kernel is timed on, shared by our kernel and the
// peer: plain data, so the peer's side needs nothing of the library.
namespace vossic::bench::planar {

struct Point {
  double x = 0.0;
  double y = 0.0;
};

struct PlanarInput {
  std::string name;
  std::vector<Point> points;
  std::vector<std::array<std::uint32_t, 2>> segments;
  std::vector<Point> holes;              // one point inside each hole
  std::optional<double> maximum_area;    // refine when present
  double minimum_angle_degrees = 0.0;    // with maximum_area, or alone for an outline
  // An outline: the points form one closed polygon in order, meshed by the
  // whole triangulation tool (ours) and refined to the angle alone (both).
  bool outline = false;
};

// n points uniform in the unit square, no segments.
PlanarInput random_points(std::uint32_t n);
// The same points in the order of a Hilbert curve through the square, so
// that consecutive points are neighbours.
PlanarInput hilbert_sorted(PlanarInput input);
// A disc of radius 1 bounded by 1,000 points with 50 polygonal holes; with
// `maximum_area`, refined to it and a minimum angle of 20 degrees.
PlanarInput disc_with_holes(std::optional<double> maximum_area);
// A regular n-gon of radius 1 as an outline, refined to 20 degrees.
PlanarInput circle_outline(std::uint32_t n);
// A square of side 4 around a regular n-gon hole of radius 1, both loops
// with their segments (the square's 4 corners first), a point in the hole,
// no refinement.
PlanarInput square_around_hole(std::uint32_t n);
// The unit square refined to `maximum_area` and 20 degrees: millions of
// triangles from four points.
PlanarInput refined_square(double maximum_area);
// Two staggered rows of n/2 points and one segment from a point left of
// them to a point right of them along the middle: the segment crosses
// every triangle between the rows.
PlanarInput crossing_segment(std::uint32_t n);
// The largest ring (20,981 vertices, longitude and latitude) of the Norway
// coastline that CGAL's documentation ships (libcgal-dev's demo data), as
// an outline refined to 20 degrees; absent when the package is missing.
std::optional<PlanarInput> coastline_outline();

}  // namespace vossic::bench::planar
