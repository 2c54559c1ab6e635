#pragma once

#include <vector>

#include "core/tools/tetrahedralize/kernel/tetrahedralization.hpp"
#include "vossic.h"

// A tetrahedralization made by vossic_tetrahedralize, with a C-layout copy
// of its points that its view lends; the other arrays are lent from the
// result itself. Never changes after it is made.
struct VossicTetrahedralization {
  explicit VossicTetrahedralization(vossic::tools::tetrahedralize::cage_meshing::Tetrahedralization result);

  vossic::tools::tetrahedralize::cage_meshing::Tetrahedralization result;
  std::vector<VossicVector3> positions;

  VossicTetrahedralizationView view() const;
};
