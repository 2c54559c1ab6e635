// STL's triangles carry their own corner coordinates; welding by exact
// coordinates keeps the surface as the file has it (no snapping), so a cage
// that is closed here is closed in the file.

#include "tetrahedralize/surface_files.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <sstream>
#include <vector>

namespace vossic_bench {

namespace {

using Corners = std::vector<std::array<VossicVector3, 3>>;

// Parses a surface file held in memory into an indexed triangle cage. read_surface chooses the
// parser by the leading bytes and the size; both STL readers yield loose corner triples that weld
// turns into shared points, while OFF brings its own point numbers and skips the weld. Whatever
// the format, the signed volume then decides whether the triangles are turned round.
bool is_binary_stl(std::string_view bytes) {
  if (bytes.size() < 84) return false;
  std::uint32_t count = 0;
  std::memcpy(&count, bytes.data() + 80, 4);
  // The size alone decides: 12 triangles need exactly 84 + 600 = 684 bytes. The count is widened
  // first because 50 times a large 32-bit count would wrap.
  return 84 + 50 * std::uint64_t(count) == bytes.size();
}

Corners read_binary_stl(std::string_view bytes) {
  std::uint32_t count = 0;
  // Relies on is_binary_stl having matched the count to the size; the reads below have no bounds
  // check of their own.
  std::memcpy(&count, bytes.data() + 80, 4);
  Corners triangles(count);
  for (std::uint32_t t = 0; t < count; ++t) {
    const char* record = bytes.data() + 84 + 50 * std::size_t(t) + 12;  // after the normal
    for (int k = 0; k < 3; ++k) {
      float xyz[3];
      // Records are 50 bytes apart, so the floats are often not aligned to 4 bytes and have to be
      // copied out.
      std::memcpy(xyz, record + 12 * k, 12);
      triangles[t][k] = VossicVector3{xyz[0], xyz[1], xyz[2]};
    }
  }
  return triangles;
}

std::expected<Corners, std::string> read_ascii_stl(std::string_view bytes) {
  std::istringstream in{std::string(bytes)};
  std::vector<VossicVector3> corners;
  for (std::string word; in >> word;) {
    // Only the vertex lines matter; normals and facet keywords are passed over, and each three
    // vertices in a row form a triangle.
    if (word != "vertex") continue;
    VossicVector3 p{};
    if (!(in >> p.x >> p.y >> p.z)) return std::unexpected("unreadable vertex in STL");
    corners.push_back(p);
  }
  if (corners.empty() || corners.size() % 3 != 0) return std::unexpected("STL corners do not make whole triangles");
  Corners triangles(corners.size() / 3);
  for (std::size_t t = 0; t < triangles.size(); ++t) triangles[t] = {corners[3 * t], corners[3 * t + 1], corners[3 * t + 2]};
  return triangles;
}

// OFF: "OFF", counts of points, faces and edges, the points, then each face
// as its corner count and corners; comments run from '#' to the line's end.
std::expected<Cage, std::string> read_off(std::string_view bytes) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '#') {
      while (i < bytes.size() && bytes[i] != '\n') ++i;
    }
    // The newline that ends a comment is kept, so the numbers on either side of it do not run
    // together. The bounds test covers a comment that ends the file without a newline.
    if (i < bytes.size()) text.push_back(bytes[i]);
  }
  std::istringstream in(text);
  std::string header;
  std::size_t points = 0, faces = 0, edges = 0;
  if (!(in >> header) || header != "OFF" || !(in >> points >> faces >> edges)) return std::unexpected("not an OFF file");
  Cage cage;
  cage.points.resize(points);
  for (VossicVector3& p : cage.points) {
    if (!(in >> p.x >> p.y >> p.z)) return std::unexpected("short OFF point list");
  }
  for (std::size_t f = 0; f < faces; ++f) {
    std::size_t n = 0;
    std::array<std::uint32_t, 3> t{};
    if (!(in >> n) || n != 3 || !(in >> t[0] >> t[1] >> t[2])) return std::unexpected("OFF face that is no triangle");
    // Later steps index the points by these corners unchecked, so a bad one must be stopped here.
    if (std::max({t[0], t[1], t[2]}) >= points) return std::unexpected("OFF face corner out of range");
    cage.triangles.push_back(t);
  }
  return cage;
}

Cage weld(const Corners& triangles) {
  Cage cage;
  std::map<std::array<double, 3>, std::uint32_t> numbers;
  for (const auto& corners : triangles) {
    std::array<std::uint32_t, 3> t{};
    for (int k = 0; k < 3; ++k) {
      const VossicVector3 p = corners[k];
      // The size before the push is the number the new point will get, so points are numbered by
      // first appearance. Two triangles sharing an edge bring 6 corners but leave 4 points.
      auto [it, fresh] = numbers.try_emplace({p.x, p.y, p.z}, static_cast<std::uint32_t>(cage.points.size()));
      if (fresh) cage.points.push_back(p);
      t[k] = it->second;
    }
    cage.triangles.push_back(t);
  }
  return cage;
}

double enclosed_volume(const Cage& cage) {
  double six_volume = 0;
  for (const auto& [a, b, c] : cage.triangles) {
    const VossicVector3 p = cage.points[a], q = cage.points[b], r = cage.points[c];
    // Adds six times the signed volume of the tetrahedron from the origin to this triangle. On a
    // closed surface the parts outside cancel, wherever the origin lies, and the sum is positive
    // when the triangles face outward.
    six_volume += p.x * (q.y * r.z - q.z * r.y) - p.y * (q.x * r.z - q.z * r.x) + p.z * (q.x * r.y - q.y * r.x);
  }
  return six_volume / 6;
}

}  // namespace

std::expected<Cage, std::string> read_surface(std::string_view bytes) {
  std::expected<Cage, std::string> cage;
  if (bytes.starts_with("OFF")) {
    cage = read_off(bytes);
  } else if (is_binary_stl(bytes)) {
    cage = weld(read_binary_stl(bytes));
  } else {
    auto triangles = read_ascii_stl(bytes);
    if (!triangles) return std::unexpected(triangles.error());
    cage = weld(*triangles);
  }
  if (cage && enclosed_volume(*cage) < 0) {
    // Swapping two corners reverses the winding and leaves the points alone.
    for (auto& t : cage->triangles) std::swap(t[1], t[2]);
  }
  return cage;
}

double median_edge_length(const Cage& cage) {
  std::vector<double> lengths;
  for (const auto& t : cage.triangles) {
    for (int k = 0; k < 3; ++k) {
      const VossicVector3 p = cage.points[t[k]], q = cage.points[t[(k + 1) % 3]];
      // An edge shared by two triangles is entered twice; when that holds for all edges, as on a
      // closed surface, the median is unchanged.
      lengths.push_back(std::hypot(p.x - q.x, p.y - q.y, p.z - q.z));
    }
  }
  if (lengths.empty()) return 0;
  // Only the middle element has to be in its sorted place, so a full sort is not needed. For an
  // even count this is the upper of the two middle lengths.
  std::nth_element(lengths.begin(), lengths.begin() + lengths.size() / 2, lengths.end());
  return lengths[lengths.size() / 2];
}

}  // namespace vossic_bench
