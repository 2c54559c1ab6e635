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
  double minimum_angle_degrees = 0.0;    // with maximum_area
};

// n points uniform in the unit square, no segments.
PlanarInput random_points(std::uint32_t n);
// The same points in the order of a Hilbert curve through the square, so
// that consecutive points are neighbours.
PlanarInput hilbert_sorted(PlanarInput input);
// A disc of radius 1 bounded by 1,000 points with 50 polygonal holes; with
// `maximum_area`, refined to it and a minimum angle of 20 degrees.
PlanarInput disc_with_holes(std::optional<double> maximum_area);

}  // namespace vossic::bench::planar
