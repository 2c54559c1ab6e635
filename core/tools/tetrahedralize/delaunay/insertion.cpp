#include "core/tools/tetrahedralize/delaunay/insertion.hpp"

#include <algorithm>

#include "core/error/internal_fault.hpp"
#include "core/geometry/axis_aligned_bounding_box.hpp"
#include "core/tools/tetrahedralize/delaunay/cavity.hpp"
#include "core/tools/tetrahedralize/geometric_tests.hpp"

namespace vossic::tools::tetrahedralize::delaunay::insertion {
namespace {

// The start tetrahedron's box reaches 8·√3 times the points' extent beyond
// their box on every side, so its inscribed sphere holds them with room.
constexpr double kStartMargin = 13.856406460551018;
// The cell tree's domain reaches a tenth of the start box beyond it.
constexpr double kTreeMargin = 0.1;
// Visiting the points in steps of a prime spreads consecutive insertions
// over the point list.
constexpr std::array<std::uint32_t, 8> kOrderPrimes{11, 13, 17, 19, 23, 29, 31, 37};

// Which of the first n points take part: the live front corners, every
// point from `first` on and the locked points.
std::vector<bool> points_to_insert(const Mesh& mesh, const AdvancingFront& front, std::uint32_t first, std::uint32_t n) {
  std::vector<bool> flags(n, false);
  const auto flag = [&](PointIndex point) {
    if (point == 0 || point > n) error::fault("no mesh point " + std::to_string(point) + " to insert");
    flags[point - 1] = true;
  };
  for (const FrontFace& face : front.faces) {
    if (face.deleted) continue;
    for (const std::uint32_t c : face.corners) flag(front.point(c).point);
  }
  for (std::uint32_t i = first; i < n; ++i) flags[i] = true;
  for (const PointIndex locked : mesh.locked_points) flag(locked);
  return flags;
}

}  // namespace

std::array<PointIndex, 4> add_start_corners(const std::array<Vector3, 4>& corners, Mesh& mesh) {
  std::array<PointIndex, 4> numbers{};
  for (int i = 0; i < 4; ++i) numbers[i] = mesh.add_point(corners[i]);
  return numbers;
}

std::vector<Vector3> front_face_points(const Mesh& mesh, const AdvancingFront& front) {
  std::vector<Vector3> positions;
  for (const FrontFace& face : front.faces) {
    if (face.deleted) continue;
    for (const std::uint32_t c : face.corners) positions.push_back(mesh.position(front.point(c).point));
  }
  for (const PointIndex locked : mesh.locked_points) positions.push_back(mesh.position(locked));
  return positions;
}

std::pair<Vector3, Vector3> points_axis_aligned_bounding_box(const Mesh& mesh, const AdvancingFront& front) {
  const std::vector<Vector3> positions = front_face_points(mesh, front);
  if (positions.empty()) return {Vector3{}, Vector3{}};
  const AxisAlignedBoundingBox box = AxisAlignedBoundingBox::of_points(positions);
  return {box.minimum, box.maximum};
}

std::uint32_t candidate(std::uint64_t k, std::uint64_t p, std::uint64_t n) {
  return static_cast<std::uint32_t>((k * p) % n);
}

std::uint32_t order_prime(std::uint32_t n) {
  for (const std::uint32_t p : kOrderPrimes) {
    if (n % p != 0) return p;
  }
  error::fault("no point count is a multiple of every order prime");
}

std::expected<Run, VolumeMeshingError> triangulate(Mesh& mesh, const AdvancingFront& front, std::uint32_t first,
                                                   const CancelFlag& cancel) {
  const auto n = static_cast<std::uint32_t>(mesh.points.size());
  if (first > n) error::fault("the first inner point lies beyond the mesh points");
  const std::vector<bool> flags = points_to_insert(mesh, front, first, n);

  const auto [box_lower, box_upper] = points_axis_aligned_bounding_box(mesh, front);
  const Vector3 side = box_upper - box_lower;
  const double d = kStartMargin * std::max({side.x, side.y, side.z});
  const Vector3 lo = box_lower - Vector3{d, d, d};
  const Vector3 hi = box_upper + Vector3{d, d, d};
  const std::array<PointIndex, 4> start = add_start_corners(
      {Vector3{lo.x, lo.y, lo.z}, Vector3{lo.x, hi.y, hi.z}, Vector3{hi.x, lo.y, hi.z}, Vector3{hi.x, hi.y, lo.z}}, mesh);

  std::vector<Vector3> positions;
  positions.reserve(mesh.points.size());
  for (const MeshPoint& p : mesh.points) positions.push_back(p.position);
  const Vector3 tree_lower = lo - (hi - lo) * kTreeMargin;
  const Vector3 tree_upper = hi + (hi - tree_lower) * kTreeMargin;
  Triangulation t(std::move(positions), tree_lower, tree_upper);

  const std::uint32_t first_cell = t.place_cell(start);
  const auto centre = geometric_tests::sphere_centre(t.position(start[0]), t.position(start[1]), t.position(start[2]),
                                                     t.position(start[3]));
  if (!centre) return std::unexpected(VolumeMeshingError::internal(kFlatCellText));
  t.finish_cell(first_cell, *centre, (t.position(start[0]) - *centre).length_squared());

  const std::uint32_t p = order_prime(n);
  for (std::uint64_t k = 1; k <= n; ++k) {
    if (volume_meshing::is_cancelled(cancel)) return std::unexpected(VolumeMeshingErrorCode::Cancelled);
    const std::uint32_t i = candidate(k, p, n);
    if (!flags[i]) continue;
    const PointIndex point = i + 1;
    const auto seed = seed_cell(t, t.position(point));
    if (!seed) continue;
    if (auto inserted = insert_point(t, point, *seed); !inserted) return std::unexpected(inserted.error());
  }
  return Run{std::move(t), start};
}

std::expected<Insertion, VolumeMeshingError> insert_points(Mesh& mesh, const AdvancingFront& front, std::uint32_t first,
                                                           const CancelFlag& cancel) {
  auto run = triangulate(mesh, front, first, cancel);
  if (!run) return std::unexpected(run.error());
  Triangulation& t = run->triangulation;
  // Deleted slots go, each filled by the current last slot.
  for (std::size_t slot = t.cells.size(); slot-- > 0;) {
    if (!t.cells[slot].deleted) continue;
    t.cells[slot] = t.cells.back();
    t.cells.pop_back();
  }
  return Insertion{t.into_tetrahedrons(), run->start_corners};
}

}  // namespace vossic::tools::tetrahedralize::delaunay::insertion
