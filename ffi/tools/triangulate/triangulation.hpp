#pragma once

#include <vector>

#include "core/tools/kernels/triangulate/triangulate_types.hpp"
#include "vossic.h"

// A triangulation made by vossic_triangulate, with a C-layout copy of its
// vertices that its view lends; the index arrays are lent from the
// triangulation itself. Never changes after it is made.
struct VossicTriangulation {
  explicit VossicTriangulation(vossic::tools::triangulate::Triangulation triangulation);

  vossic::tools::triangulate::Triangulation triangulation;
  std::vector<VossicVector3> vertices;

  VossicTriangulationView view() const;
};
