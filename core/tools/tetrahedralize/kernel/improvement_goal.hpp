#pragma once

#include <cstdint>

namespace vossic::tools::tetrahedralize::volume_meshing {

// How the improvement operators choose their work; the staged meshing passes
// one value per stage and the operators define what each does.
enum class ImprovementGoal : std::uint8_t {
  FinalImprovement = 0,  // the closing improvement cycles
  BoundaryRecovery = 1,  // swaps right after Delaunay insertion
  Repair = 2,            // after a front pass that left the front open
  LegalityRepair = 4,    // only illegal or bad elements
};

}  // namespace vossic::tools::tetrahedralize::volume_meshing

namespace vossic::tools::tetrahedralize {
using volume_meshing::ImprovementGoal;
}  // namespace vossic::tools::tetrahedralize
