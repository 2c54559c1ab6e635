// The archives are unpacked by the system's gzip and tar through a pipe, so
// nothing is written beside the installed files.

#include "tetrahedralize/real_surfaces.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tetrahedralize/surface_files.hpp"

namespace vossic_bench {

namespace {

// Lists the sample surfaces and turns an entry into a cage. load picks one of three ways to get
// the file's bytes, by archive member, by .gz ending or by plain reading, and hands them to
// read_surface, which finds out the format from the content. Errors come back as text at each
// stage, so a caller can report one surface and go on with the next.
const std::string kCgalData = "/usr/share/doc/libcgal-dev/data.tar.gz";
const std::string kOcctData = "/usr/share/opencascade/data/stl/";
const std::string kGmshDoc = "/usr/share/doc/gmsh-doc/";

RealSurface cgal(std::string name, std::string kind, const std::string& file) {
  return {std::move(name), std::move(kind), "libcgal-demo", kCgalData, "data/meshes/" + file};
}

std::expected<std::string, std::string> read_pipe(const std::string& command) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return std::unexpected("cannot run " + command);
  std::string bytes;
  char buffer[1 << 16];
  // Appending by count keeps zero bytes, which binary STL data contains.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) bytes.append(buffer, n);
  // pclose stands first so that the pipe is closed even when nothing was read. A nonzero exit
  // status discards the bytes that did arrive, as they may be cut short.
  if (::pclose(pipe) != 0 || bytes.empty()) return std::unexpected("failed: " + command);
  return bytes;
}

}  // namespace

const std::vector<RealSurface>& real_surfaces() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const std::vector<RealSurface> all{
      {"Lever", "CAD, angles to 0.008 deg, genus 6", "gmsh-doc", kGmshDoc + "converters/stl_to_cartesian/lever.stl.gz", ""},
      cgal("Oblong", "CAD, angles to 0.013 deg", "oblong.off"),
      cgal("Anchor", "CAD, angles to 0.017 deg, genus 4", "anchor.off"),
      cgal("Couplingdown", "CAD, genus 9", "couplingdown.off"),
      {"Shell", "CAD, genus 2", "occt-misc", kOcctData + "sh1.stl", ""},
      cgal("Elephant", "scan, genus 3", "elephant.off"),
      cgal("Triceratops", "scan, angles to 0.0002 deg", "triceratops.off"),
      cgal("Fandisk", "CAD, creases", "fandisk.off"),
      cgal("Cheese", "genus 133, thin walls", "cheese.off"),
      cgal("Turbine", "thin blades, angles to 0.14 deg, genus 11", "turbine.off"),
      {"Pump", "CAD, genus 22", "occt-misc", kOcctData + "TR12J_OCC.stl", ""},
      cgal("Armadillo", "scan", "armadillo.off"),
      cgal("Bunny", "scan", "bunny00.off"),
  };
  return all;
}

std::expected<Cage, std::string> load(const RealSurface& surface) {
  if (!std::filesystem::exists(surface.file)) return std::unexpected(surface.file + " missing (Debian package " + surface.package + ")");
  std::expected<std::string, std::string> bytes;
  // The member test must come before the .gz test: a .tar.gz name ends in .gz too, and gzip alone
  // would yield the whole tar stream instead of one mesh.
  if (!surface.member.empty()) {
    bytes = read_pipe("tar -xzOf '" + surface.file + "' '" + surface.member + "'");
  } else if (surface.file.ends_with(".gz")) {
    bytes = read_pipe("gzip -dc '" + surface.file + "'");
  } else {
    // A file that cannot be opened gives an empty string here, which read_surface then rejects as
    // an STL without corners.
    std::ifstream in(surface.file, std::ios::binary);
    bytes = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (!bytes) return std::unexpected(bytes.error());
  return read_surface(*bytes);
}

}  // namespace vossic_bench
