#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/tools/tetrahedralize/density_regions/cavity_mesh.hpp"
#include "core/tools/tetrahedralize/kernel/meshing_error.hpp"

namespace vossic::tools::tetrahedralize::density_regions::cavity_surface {

using cavity_mesh::CavityMesh;
using cavity_mesh::Tetrahedron;
using cavity_mesh::Triangle;
using Loop = std::vector<std::uint32_t>;

// Cage-surface faces joined across shared edges when their unit normals
// agree; pieces in order of their first face, faces in input order.
std::vector<std::vector<Triangle>> coplanar_pieces(std::span<const Triangle> faces, std::span<const Vector3> points);

// The closed boundary cycles of one piece.
std::vector<Loop> boundary_loops(std::span<const Triangle> faces);

// The loops with the one of the largest box first (the outline).
std::vector<Loop> ordered_loops(std::vector<Loop> loops, std::span<const Vector3> points);

// The triangulator's area limit for edge length h: a regular triangle's
// area rounded to six decimals (unrounded when that gives 0), none when not
// finite.
std::optional<double> area_limit(double h);

// Splits, for each new point in order, the first rim edge holding it
// strictly inside: in the kept faces, the mesh's tetrahedra and the carved
// list; the edge's two halves take its place in the rim, so a later point
// can split either.
void split_rim(CavityMesh& mesh, std::vector<std::pair<std::uint32_t, std::uint32_t>> rim,
               std::span<const std::uint32_t> new_points, std::vector<Triangle>& kept,
               std::vector<Tetrahedron>& carved);

// The closed surface of one carved component: the faces it shares with kept
// tetrahedra, split where needed, then its cage-surface faces re-triangulated
// at edge length h (unstretched: the points are in meshing space). Rim points split the kept faces and the tetrahedra of
// the mesh and the carved list, keeping the mesh conforming.
std::expected<std::vector<Triangle>, cage_meshing::TetrahedralizeError> cavity_surface(
    CavityMesh& mesh, std::span<const Triangle> boundary, std::vector<Tetrahedron>& carved, double h,
    const CancelFlag& cancel);

}  // namespace vossic::tools::tetrahedralize::density_regions::cavity_surface
