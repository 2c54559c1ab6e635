#pragma once

// The bookkeeping containers of the tetrahedral meshing passes.
#include "core/tools/tetrahedralize/kernel/containers/index_hasher.hpp"
#include "core/tools/tetrahedralize/kernel/containers/index_set.hpp"
#include "core/tools/tetrahedralize/kernel/containers/index_tuple_map.hpp"
#include "core/tools/tetrahedralize/kernel/containers/table.hpp"

namespace vossic::tools::tetrahedralize {
using containers::IndexHasher;
using containers::IndexSet;
using containers::IndexTupleMap;
using containers::NoValue;
using containers::Table;
}  // namespace vossic::tools::tetrahedralize
