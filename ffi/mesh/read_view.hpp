#pragma once

// Every export that takes a mesh view checks the view's own pointer (null,
// then alignment, under the argument's name) before it reads the arrays the
// view points at; one place does both so that the order cannot drift.

#include <expected>
#include <string_view>

#include "ffi/boundary/checks.hpp"

namespace vossic::ffi::mesh {

// `read` is one of the mesh readers (read_tetrahedral_mesh, read_triangle_mesh,
// read_polygon_mesh, read_surface); its result, or the pointer's failure.
template <typename View, typename Reader>
auto read_view(const View* view, std::string_view name, Reader read) -> decltype(read(*view)) {
  if (auto failure = boundary::check_pointer(view, name)) return std::unexpected(*failure);
  return read(*view);
}

}  // namespace vossic::ffi::mesh
