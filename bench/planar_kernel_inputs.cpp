#include "planar_kernel_inputs.hpp"

#include <cmath>
#include <random>

namespace vossic::bench::planar {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr std::uint32_t kBoundaryPoints = 1000;
constexpr std::uint32_t kHoleCount = 50;
constexpr std::uint32_t kHoleCorners = 12;
constexpr double kHoleRadius = 0.05;
constexpr double kHoleSpacing = 0.2;  // grid of hole centres

// Appends a closed loop of `count` points on a circle, with its segments.
void add_loop(PlanarInput& input, Point centre, double radius, std::uint32_t count) {
  const auto first = static_cast<std::uint32_t>(input.points.size());
  for (std::uint32_t i = 0; i < count; ++i) {
    const double angle = 2.0 * kPi * i / count;
    input.points.push_back({centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)});
    input.segments.push_back({first + i, first + (i + 1) % count});
  }
}

}  // namespace

PlanarInput random_points(std::uint32_t n) {
  PlanarInput input;
  input.name = "points_" + std::to_string(n);
  std::mt19937_64 random(20261214);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  input.points.resize(n);
  for (Point& p : input.points) p = {unit(random), unit(random)};
  return input;
}

PlanarInput disc_with_holes(std::optional<double> maximum_area) {
  PlanarInput input;
  input.name = maximum_area ? "disc_refined" : "disc_with_holes";
  add_loop(input, {0.0, 0.0}, 1.0, kBoundaryPoints);
  // Hole centres on a grid, row by row from the bottom, the first 50 that
  // keep clear of the boundary.
  std::uint32_t holes = 0;
  for (int row = -4; row <= 4 && holes < kHoleCount; ++row) {
    for (int column = -4; column <= 4 && holes < kHoleCount; ++column) {
      const Point centre{column * kHoleSpacing, row * kHoleSpacing};
      if (std::hypot(centre.x, centre.y) > 0.85) continue;
      add_loop(input, centre, kHoleRadius, kHoleCorners);
      input.holes.push_back(centre);
      ++holes;
    }
  }
  input.maximum_area = maximum_area;
  input.minimum_angle_degrees = maximum_area ? 20.0 : 0.0;
  return input;
}

}  // namespace vossic::bench::planar
