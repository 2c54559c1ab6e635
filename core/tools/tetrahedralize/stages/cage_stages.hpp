#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

#include "core/math/vector3.hpp"
#include "core/mesh/tetrahedral_mesh.hpp"
#include "core/tools/common/anisotropy.hpp"
#include "core/tools/common/triangle_mesh.hpp"
#include "core/tools/tetrahedralize/kernel/meshing_error.hpp"
#include "core/tools/tetrahedralize/kernel/tetrahedralization.hpp"
#include "core/tools/tetrahedralize/kernel/volume_mesh.hpp"

// The checks and conversions around the volume meshing of a cage: what is
// refused before any meshing, how a meshing error becomes a refusal, and
// the final check of the finished mesh.
namespace vossic::tools::tetrahedralize::cage_meshing {

bool has_nan(const Anisotropy& a);

// The first fault of a cage that must be closed (every edge used once in
// each direction), outward (positive enclosed volume) and made of triangles
// with distinct in-range corners, whose shells bound each point of the solid
// once, with the indices that locate it.
std::optional<TetrahedralizeFailure> cage_fault(const triangle_mesh::TriangleMesh& cage);

// The regions meshed at their own scale (a scale of 0 or less read as 1);
// the positions of the ignored ones (fewer than four points, a point not
// finite or a scale not a number) go to `ignored`.
std::vector<DensityRegion> kept_density_regions(const std::vector<DensityRegion>& regions,
                                                std::vector<std::uint64_t>& ignored);

// The cage's points in the meshing space of the map (as given without one).
std::vector<Vector3> mapped_points(const std::vector<Vector3>& points, const std::optional<AnisotropicMap>& map);

// The largest side of the used points' box.
double used_extent(const triangle_mesh::TriangleMesh& cage, const std::vector<Vector3>& mapped);

// The first point of a cage edge too short for the mesher beside the cage's
// extent, both in the meshing space.
std::optional<std::uint32_t> too_short_edge(const triangle_mesh::TriangleMesh& cage, const std::vector<Vector3>& mapped,
                                            double extent);

// The meshing stages judge some lengths and volumes against fixed
// tolerances. They mesh the cage scaled by the power of two that brings its
// extent into [1, 2): exact, so a cage and every power-of-two scaling of it
// take the same path, and the mesh comes back scaled exactly. 0 for an
// extent of 0 or beyond the doubles.
int unit_exponent(double extent);
Vector3 scaled(const Vector3& p, int exponent);
std::vector<Vector3> scaled_points(const std::vector<Vector3>& points, int exponent);

// The volume of the cage by `fill`; where the stages fail in a way the
// numbering may cause, meshed again in the canonical numbering and returned
// in the given one.
std::expected<VolumeMesh, VolumeMeshingError> fill_in_any_numbering(VolumeFill fill, const std::vector<Vector3>& unit,
                                                                    const std::vector<std::array<std::uint32_t, 3>>& triangles,
                                                                    double unit_h, const CancelFlag& cancel,
                                                                    profile::Profile* sink);

// 1 for every point a cage triangle uses.
std::vector<std::uint8_t> used_points(const triangle_mesh::TriangleMesh& cage);

// The finished mesh's points in input coordinates: the used cage points bit
// for bit as given, then the generated ones scaled back by the exponent and
// mapped back. `meshed` is left in the meshing space: the used cage points
// as mapped, the generated ones scaled back.
std::vector<Vector3> input_positions(const std::vector<Vector3>& cage_points, const std::vector<Vector3>& mapped,
                                     const std::vector<std::uint8_t>& used, int exponent,
                                     const std::optional<AnisotropicMap>& map, std::vector<Vector3>& meshed);

// The used cage point nearest to `place` (the first of equals); 0 when no
// point is used.
std::uint32_t nearest_used_point(const std::vector<Vector3>& points, const std::vector<std::uint8_t>& used,
                                 const Vector3& place);

// The refusal a meshing error stands for, located at the used point nearest
// to the error's place.
TetrahedralizeFailure from_meshing(const VolumeMeshingError& error, const std::vector<Vector3>& mapped,
                                   const std::vector<std::uint8_t>& used);

// The refusal for the first tetrahedron that is not validly oriented by the
// library's rule, located at the used cage point nearest to its centre.
std::optional<TetrahedralizeFailure> final_check(const TetrahedralMesh& mesh, const std::vector<Vector3>& cage_points,
                                                 const std::vector<std::uint8_t>& used);

}  // namespace vossic::tools::tetrahedralize::cage_meshing
