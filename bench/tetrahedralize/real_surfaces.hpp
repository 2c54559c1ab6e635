// Real closed surfaces from Debian packages that ship sample meshes (a
// geometry library's data, a CAD kernel's samples, a mesher's
// documentation), loaded from where the packages install them.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "tetrahedralize/cages.hpp"

namespace vossic_bench {

struct RealSurface {
  std::string name;     // benchmark name, e.g. "Cheese"
  std::string kind;     // what makes it hard, for the table
  std::string package;  // the Debian package that ships it
  std::string file;     // installed path (a .gz is unpacked, a .tar.gz holds `member`)
  std::string member;   // path inside the archive, or empty
};

// CAD parts with sub-degree triangles, high genus with thin walls, thin
// blades and scans of about 5k to 75k triangles.
const std::vector<RealSurface>& real_surfaces();

// The surface as an outward cage, or why it could not be read (a package
// that is not installed says which).
std::expected<Cage, std::string> load(const RealSurface& surface);

}  // namespace vossic_bench
