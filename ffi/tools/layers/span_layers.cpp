// Tetrahedra spanned between two triangle layers of the same topology.

#include <utility>

#include "core/tools/layers/layer_span/layer_span.hpp"
#include "ffi/boundary/handle.hpp"
#include "ffi/failure/layer_error.hpp"
#include "ffi/mesh/read_view.hpp"
#include "ffi/mesh/tetrahedral_mesh.hpp"
#include "ffi/mesh/triangle_mesh.hpp"
#include "vossic.h"

using namespace vossic;
using namespace vossic::ffi;

extern "C" VOSSIC_API VossicStatus vossic_span_layers(const VossicTriangleMeshView* first_layer,
                                                      const VossicTriangleMeshView* second_layer,
                                                      VossicTetrahedralMesh** mesh) noexcept {
  // The layers are read in argument order, so when both are bad the failure is the one for
  // `first_layer`.
  return boundary::run([&]() -> boundary::Outcome {
    auto first = ffi::mesh::read_view(first_layer, "first_layer", ffi::mesh::read_triangle_mesh);
    if (!first) return first.error();
    auto second = ffi::mesh::read_view(second_layer, "second_layer", ffi::mesh::read_triangle_mesh);
    if (!second) return second.error();
    if (auto failure = boundary::check_handle(mesh, "mesh")) return *failure;
    // Nothing here compares the two topologies: both layers were only read one by one. A pair that
    // `span_layers` refuses comes back as its error and is turned into a failure, and `*mesh` is
    // then not given a result.
    auto spanned = vossic::tools::layer_span::span_layers(*first, *second);
    if (!spanned) return failure::from(spanned.error());
    *mesh = boundary::into_handle<VossicTetrahedralMesh>(std::move(*spanned));
    return boundary::success();
  });
}
