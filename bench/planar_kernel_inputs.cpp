/*
 * Builds planar inputs in memory, from random points and regular loops to a coastline ring read
 * through a shell pipe. Closed loops share one helper that appends points and the segments joining
 * them, with indices counted from the points already present, so loops can be added one after
 * another. The random points come from a fixed seed, which makes repeated runs comparable.
 * Reordering points leaves segments alone, so it suits only inputs that have none.
 */
#include "planar_kernel_inputs.hpp"

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>

namespace vossic::bench::planar {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr std::uint32_t kBoundaryPoints = 1000;
constexpr std::uint32_t kHoleCount = 50;
constexpr std::uint32_t kHoleCorners = 12;
constexpr double kHoleRadius = 0.05;
// Neighbouring centres are 0.2 apart and each hole reaches 0.05, so at least 0.1 stays free
// between two holes.
constexpr double kHoleSpacing = 0.2;  // grid of hole centres

// Appends a closed loop of `count` points on a circle, with its segments.
void add_loop(PlanarInput& input, Point centre, double radius, std::uint32_t count) {
  const auto first = static_cast<std::uint32_t>(input.points.size());
  for (std::uint32_t i = 0; i < count; ++i) {
    const double angle = 2.0 * kPi * i / count;
    input.points.push_back({centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)});
    // The modulo closes the loop: with first = 1000 and count = 12, the last segment joins 1011 to
    // 1000.
    input.segments.push_back({first + i, first + (i + 1) % count});
  }
}

// The position of cell (x, y) along the Hilbert curve through a 2^16 grid.
std::uint64_t hilbert_index(std::uint32_t x, std::uint32_t y) {
  std::uint64_t index = 0;
  // Each round reads one bit of x and y, highest first, and so picks a quadrant of side s.
  // Coordinates must be below 65536, since higher bits are never read.
  for (std::uint32_t s = 1u << 15; s > 0; s >>= 1) {
    const std::uint32_t rx = (x & s) ? 1 : 0;
    const std::uint32_t ry = (y & s) ? 1 : 0;
    // The quadrants (rx, ry) are visited in the order (0,0), (0,1), (1,1), (1,0), ranked 0 to 3,
    // and each holds s * s cells.
    index += std::uint64_t{s} * s * ((3 * rx) ^ ry);
    // The curve inside the two lower quadrants is transposed, and in the right one also mirrored,
    // so that its ends meet the neighbouring quadrants. Without this, consecutive indices could
    // lie far apart.
    if (ry == 0) {
      if (rx == 1) {
        // Mirrors only the bits below s: with s = 4, x = 5 becomes 3 - 1 + 4 = 6.
        x = s - 1 - (x & (s - 1)) + (x & ~(s - 1));
        y = s - 1 - (y & (s - 1)) + (y & ~(s - 1));
      }
      std::swap(x, y);
    }
  }
  return index;
}

}  // namespace

PlanarInput hilbert_sorted(PlanarInput input) {
  // Coordinates must lie in [0, 1]: 1.0 falls in the last cell, 65535, and a negative value has no
  // defined conversion to unsigned.
  constexpr double kCells = 65535.0;
  std::vector<std::pair<std::uint64_t, Point>> keyed;
  for (const Point& p : input.points) {
    keyed.push_back({hilbert_index(static_cast<std::uint32_t>(p.x * kCells), static_cast<std::uint32_t>(p.y * kCells)), p});
  }
  // Stable, so points that share a cell keep their incoming order and the result is fully
  // determined.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < keyed.size(); ++i) input.points[i] = keyed[i].second;
  input.name += "_hilbert";
  return input;
}

PlanarInput random_points(std::uint32_t n) {
  PlanarInput input;
  input.name = "points_" + std::to_string(n);
  std::mt19937_64 random(20261214);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  input.points.resize(n);
  // Braces fix the evaluation order, so x is drawn before y.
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
  // The grid has 61 centres within 0.85, so the count ends the loops first: rows -4 to 1 give 44
  // holes and row 2 gives the last six, leaving the top of the disc without holes.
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

PlanarInput circle_outline(std::uint32_t n) {
  PlanarInput input;
  // Integer division: 5000 gives "circle_5k", and sizes within the same thousand share a name.
  input.name = "circle_" + std::to_string(n / 1000) + "k";
  add_loop(input, {0.0, 0.0}, 1.0, n);
  input.minimum_angle_degrees = 20.0;
  input.outline = true;
  return input;
}

PlanarInput square_around_hole(std::uint32_t n) {
  PlanarInput input;
  input.name = "square_around_hole_" + std::to_string(n / 1000) + "k";
  for (const Point corner : {Point{-2.0, -2.0}, Point{2.0, -2.0}, Point{2.0, 2.0}, Point{-2.0, 2.0}}) {
    input.points.push_back(corner);
  }
  for (std::uint32_t i = 0; i < 4; ++i) input.segments.push_back({i, (i + 1) % 4});
  // The corners hold indices 0 to 3, so this loop starts at 4.
  add_loop(input, {0.0, 0.0}, 1.0, n);
  input.holes.push_back({0.0, 0.0});
  return input;
}

PlanarInput refined_square(double maximum_area) {
  PlanarInput input;
  input.name = "square_area_" + std::to_string(maximum_area);
  for (const Point corner : {Point{0.0, 0.0}, Point{1.0, 0.0}, Point{1.0, 1.0}, Point{0.0, 1.0}}) {
    input.points.push_back(corner);
  }
  for (std::uint32_t i = 0; i < 4; ++i) input.segments.push_back({i, (i + 1) % 4});
  input.maximum_area = maximum_area;
  input.minimum_angle_degrees = 20.0;
  return input;
}

PlanarInput crossing_segment(std::uint32_t n) {
  PlanarInput input;
  input.name = "crossing_segment_" + std::to_string(n / 1000) + "k";
  // An odd n is rounded down. With n = 4 the rows are points 0 to 3, and the segment joins point 4
  // at (-1, 0) to point 5 at (3, 0), beyond both row ends.
  const std::uint32_t row = n / 2;
  for (std::uint32_t i = 0; i < row; ++i) {
    input.points.push_back({static_cast<double>(i), 1.0});
    input.points.push_back({static_cast<double>(i) + 0.5, -1.0});
  }
  const auto left = static_cast<std::uint32_t>(input.points.size());
  input.points.push_back({-1.0, 0.0});
  input.points.push_back({static_cast<double>(row) + 1.0, 0.0});
  input.segments.push_back({left, left + 1});
  return input;
}

std::optional<PlanarInput> coastline_outline() {
  // Read straight out of the package's archive; nothing is copied into the tree.
  FILE* pipe = popen(
      "tar -xzOf /usr/share/doc/libcgal-dev/demo.tar.gz demo/Polyline_simplification_2/data/norway.wkt 2>/dev/null",
      "r");
  // A missing archive does not show here, because the shell still starts; it leaves the text
  // empty, and the size test further down returns nullopt.
  if (!pipe) return std::nullopt;
  std::string text;
  char buffer[65536];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, got);
  pclose(pipe);
  // The rings are the innermost parenthesised lists of "x y" pairs.
  std::vector<Point> largest;
  for (std::size_t open = text.find('('); open != std::string::npos; open = text.find('(', open + 1)) {
    const std::size_t close = text.find(')', open);
    if (close == std::string::npos) break;
    // Another opening parenthesis before the next closing one means this is an outer level. For
    // the last ring find returns npos, which is larger than any position, so the ring is kept.
    if (text.find('(', open + 1) < close) continue;
    std::vector<Point> ring;
    const char* cursor = text.c_str() + open + 1;
    const char* end = text.c_str() + close;
    while (cursor < end) {
      char* after = nullptr;
      const double x = std::strtod(cursor, &after);
      if (after == cursor) break;
      const double y = std::strtod(after, &after);
      ring.push_back({x, y});
      cursor = after;
      while (cursor < end && (*cursor == ',' || *cursor == ' ')) ++cursor;
    }
    if (ring.size() > largest.size()) largest = std::move(ring);
  }
  // A closed ring needs four entries, a triangle plus its repeated first point.
  if (largest.size() < 4) return std::nullopt;
  // The ring repeats its first point at the end.
  if (largest.front().x == largest.back().x && largest.front().y == largest.back().y) largest.pop_back();
  PlanarInput input;
  input.name = "coastline_21k";
  input.points = std::move(largest);
  const auto n = static_cast<std::uint32_t>(input.points.size());
  for (std::uint32_t i = 0; i < n; ++i) input.segments.push_back({i, (i + 1) % n});
  input.minimum_angle_degrees = 20.0;
  input.outline = true;
  return input;
}

}  // namespace vossic::bench::planar
