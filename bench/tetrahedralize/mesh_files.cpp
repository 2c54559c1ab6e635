// Plain-text mesh formats; numbers are written with 17 significant digits so
// that a peer meshes exactly the cage our tool meshes.

#include "tetrahedralize/mesh_files.hpp"

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

namespace vossic_bench {

namespace {

// The longest text "%.17g" gives for a double has 24 characters, as in -2.2250738585072014e-308,
// so 32 bytes hold it with its terminator.
std::string number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

// The next line that is neither empty nor a comment.
bool next_line(std::istream& in, std::istringstream& line) {
  for (std::string text; std::getline(in, text);) {
    // Counting the carriage return as blank makes an empty line of a CRLF file skip like any
    // other.
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos || text[first] == '#') continue;
    // The caller's last parse may have left the stream at its end or failed; str() replaces the
    // text but not those flags, so without clear() every later read would fail.
    line.clear();
    line.str(text);
    return true;
  }
  return false;
}

// Point numbers in the file mapped to 0-based positions in the mesh.
using Numbering = std::map<long, std::uint32_t>;

// Appends the corners to the flat tetrahedra list, four entries per tetrahedron in file order. An
// unknown number stops it with earlier corners already appended, so callers return the error and
// drop the mesh.
std::expected<void, std::string> renumber(const Numbering& numbering, std::vector<long>& corners, TetrahedralMesh& mesh) {
  for (const long c : corners) {
    const auto it = numbering.find(c);
    if (it == numbering.end()) return std::unexpected("tetrahedron corner " + std::to_string(c) + " is no point");
    mesh.tetrahedra.push_back(it->second);
  }
  return {};
}

}  // namespace

void write_poly(const Cage& cage, const std::filesystem::path& file) {
  std::ofstream out(file);
  out << cage.points.size() << " 3 0 0\n";
  for (std::size_t i = 0; i < cage.points.size(); ++i) {
    const VossicVector3& p = cage.points[i];
    // Points are numbered from 1 here, and the facets below add the same 1: triangle 0, 1, 2 is
    // written as "3 1 2 3".
    out << i + 1 << ' ' << number(p.x) << ' ' << number(p.y) << ' ' << number(p.z) << '\n';
  }
  out << cage.triangles.size() << " 0\n";
  // Each facet takes two lines: its polygon count, 1, then the polygon's corner count, 3, and the
  // corners.
  for (const auto& [a, b, c] : cage.triangles) out << "1\n3 " << a + 1 << ' ' << b + 1 << ' ' << c + 1 << '\n';
  out << "0\n0\n";
}

void write_stl(const Cage& cage, const std::filesystem::path& file) {
  std::ofstream out(file);
  out << "solid cage\n";
  for (const auto& t : cage.triangles) {
    // Readers take the orientation from the corner order; the normal is
    // left at zero.
    out << "facet normal 0 0 0\nouter loop\n";
    // STL has no shared points, so a point is written again for each triangle using it, with
    // identical digits each time, which lets a reader join the copies by equal coordinates.
    for (const std::uint32_t i : t) {
      const VossicVector3& p = cage.points[i];
      out << "vertex " << number(p.x) << ' ' << number(p.y) << ' ' << number(p.z) << '\n';
    }
    out << "endloop\nendfacet\n";
  }
  out << "endsolid cage\n";
}

std::expected<TetrahedralMesh, std::string> read_node_ele(const std::filesystem::path& node, const std::filesystem::path& ele) {
  TetrahedralMesh mesh;
  Numbering numbering;
  std::ifstream nodes(node);
  std::istringstream line;
  std::size_t count = 0, dimension = 0, attributes = 0, markers = 0;
  if (!next_line(nodes, line) || !(line >> count >> dimension >> attributes >> markers) || dimension != 3) {
    return std::unexpected("cannot read " + node.string());
  }
  for (std::size_t i = 0; i < count; ++i) {
    long number = 0;
    VossicVector3 p{};
    if (!next_line(nodes, line) || !(line >> number >> p.x >> p.y >> p.z)) return std::unexpected("short " + node.string());
    // The size before push_back is the new point's position, so any first index or gap in the
    // file's numbering works.
    numbering[number] = static_cast<std::uint32_t>(mesh.points.size());
    mesh.points.push_back(p);
  }
  std::ifstream elements(ele);
  std::size_t corners_per = 0;
  // Only 4-corner elements pass, because renumber must append exactly four entries for each.
  if (!next_line(elements, line) || !(line >> count >> corners_per) || corners_per != 4) {
    return std::unexpected("cannot read " + ele.string());
  }
  std::vector<long> corners(4);
  for (std::size_t t = 0; t < count; ++t) {
    long number = 0;
    // Attributes after the fourth corner stay unread and vanish when next_line loads the next
    // line.
    if (!next_line(elements, line) || !(line >> number >> corners[0] >> corners[1] >> corners[2] >> corners[3])) {
      return std::unexpected("short " + ele.string());
    }
    if (auto done = renumber(numbering, corners, mesh); !done) return std::unexpected(done.error());
  }
  return mesh;
}

// Walks the file word by word and acts on three section names; words of other sections match none
// and fall through. Nodes must come before elements, since corners are looked up in the numbering
// built so far.
std::expected<TetrahedralMesh, std::string> read_msh2(const std::filesystem::path& file) {
  constexpr int kFourNodeTetrahedron = 4;
  TetrahedralMesh mesh;
  Numbering numbering;
  std::ifstream in(file);
  std::string section;
  while (in >> section) {
    if (section == "$MeshFormat") {
      std::string version;
      int binary = 0;
      if (!(in >> version >> binary) || version.rfind("2.", 0) != 0 || binary != 0) {
        return std::unexpected(file.string() + " is not an ASCII MSH 2 file");
      }
    } else if (section == "$Nodes") {
      std::size_t count = 0;
      in >> count;
      for (std::size_t i = 0; i < count && in; ++i) {
        long number = 0;
        VossicVector3 p{};
        in >> number >> p.x >> p.y >> p.z;
        numbering[number] = static_cast<std::uint32_t>(mesh.points.size());
        mesh.points.push_back(p);
      }
    } else if (section == "$Elements") {
      std::size_t count = 0;
      in >> count;
      std::string text;
      // Takes the rest of the count's line, which would otherwise be counted as the first element.
      std::getline(in, text);
      for (std::size_t i = 0; i < count && std::getline(in, text); ++i) {
        std::istringstream element(text);
        long number = 0;
        int type = 0, tags = 0;
        element >> number >> type >> tags;
        // The number of tags varies by line, so they are read past to reach the corners: in "7 4 2
        // 1 1 10 11 12 13", two tags follow type 4 and the corners are 10 to 13.
        for (long tag = 0, t = 0; t < tags; ++t) element >> tag;
        // Other element types, such as surface triangles, still use up one of the count.
        if (type != kFourNodeTetrahedron) continue;
        std::vector<long> corners(4);
        element >> corners[0] >> corners[1] >> corners[2] >> corners[3];
        if (!element) return std::unexpected("short element line in " + file.string());
        if (auto done = renumber(numbering, corners, mesh); !done) return std::unexpected(done.error());
      }
    }
    if (!in) break;
  }
  // A file that cannot be opened, or that breaks off among its nodes, ends here too.
  if (mesh.tetrahedra.empty()) return std::unexpected("no tetrahedra in " + file.string());
  return mesh;
}

}  // namespace vossic_bench
