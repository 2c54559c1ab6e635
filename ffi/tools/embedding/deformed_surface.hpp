#pragma once

#include <vector>

#include "core/tools/embedding/deformed_surface.hpp"
#include "core/scene/output/tetrahedron_state.hpp"
#include "vossic.h"

// A deformed surface that a host refills pose after pose: the surface itself
// and the core copies of the host's states, whose storage is kept between
// deformations.
struct VossicDeformedSurface {
  vossic::tools::embedding::DeformedSurface surface;
  std::vector<vossic::scene::output::TetrahedronState> states;

  VossicDeformedSurfaceView view() const;
};
