#pragma once

#include <cstdint>

#include "core/index/index.hpp"

namespace vossic::engine {
struct Engine;
}

namespace vossic::scene::output {

// The 4-bit mask of the faces of `tetrahedron` that no other tetrahedron
// shares, bit f for the face opposite corner f: outer faces of the mesh as
// added and faces that fracture opened alike. A face is shared by another
// tetrahedron that holds its three corner nodes but not the opposite one.
std::uint8_t exposed_faces(const engine::Engine& engine, TetrahedronIndex tetrahedron);

}  // namespace vossic::scene::output
