#include "core/tools/tetrahedralize/delaunay/insertion.hpp"

#include <algorithm>
#include <optional>

#include "core/error/internal_fault.hpp"
#include "core/geometry/axis_aligned_bounding_box.hpp"
#include "core/tools/tetrahedralize/delaunay/cavity.hpp"
#include "core/tools/tetrahedralize/delaunay/point_location.hpp"
#include "core/tools/tetrahedralize/kernel/geometry/geometric_tests.hpp"

namespace vossic::tools::tetrahedralize::delaunay::insertion {
namespace {

// The start tetrahedron's box reaches 8·√3 times the points' extent beyond
// their box on every side, so its inscribed sphere holds them with room.
constexpr double kStartMargin = 13.856406460551018;
// The cell box order's domain reaches a tenth of the start box beyond it.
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
  for (const PointIndex locked : mesh.locked_points()) flag(locked);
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
  for (const PointIndex locked : mesh.locked_points()) positions.push_back(mesh.position(locked));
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

namespace {

// The 0-based points to insert in stride order; with `inner_first`, the
// points from `first` on go before the front's, each part in stride order.
std::vector<std::uint32_t> insertion_order(const std::vector<bool>& flags, std::uint32_t first, bool inner_first) {
  const auto n = static_cast<std::uint32_t>(flags.size());
  const std::uint32_t p = order_prime(n);
  std::vector<std::uint32_t> order;
  for (int part = inner_first ? 0 : 1; part < 2; ++part) {
    for (std::uint64_t k = 1; k <= n; ++k) {
      const std::uint32_t i = candidate(k, p, n);
      if (!flags[i]) continue;
      if (inner_first && (part == 0) != (i >= first)) continue;
      order.push_back(i);
    }
  }
  return order;
}

}  // namespace

std::expected<Run, VolumeMeshingError> triangulate(Mesh& mesh, const AdvancingFront& front, std::uint32_t first,
                                                   const CancelFlag& cancel, std::size_t degenerate_cavity_cells) {
  const auto n = static_cast<std::uint32_t>(mesh.points().size());
  if (first > n) error::fault("the first inner point lies beyond the mesh points");
  const std::vector<bool> flags = points_to_insert(mesh, front, first, n);

  const auto [box_lower, box_upper] = points_axis_aligned_bounding_box(mesh, front);
  const Vector3 side = box_upper - box_lower;
  const double d = kStartMargin * std::max({side.x, side.y, side.z});
  const Vector3 lo = box_lower - Vector3{d, d, d};
  const Vector3 hi = box_upper + Vector3{d, d, d};
  const std::array<PointIndex, 4> start = add_start_corners(
      {Vector3{lo.x, lo.y, lo.z}, Vector3{lo.x, hi.y, hi.z}, Vector3{hi.x, lo.y, hi.z}, Vector3{hi.x, hi.y, lo.z}}, mesh);

  // The positions move into a run and back out of one that is dropped, so
  // a large cage keeps one copy of them.
  std::vector<Vector3> positions;
  positions.reserve(mesh.points().size());
  for (const MeshPoint& p : mesh.points()) positions.push_back(p.position);
  const std::size_t point_count = positions.size();
  const Vector3 tree_lower = lo - (hi - lo) * kTreeMargin;
  const Vector3 tree_upper = hi + (hi - tree_lower) * kTreeMargin;
  const auto centre = geometric_tests::sphere_centre(positions[start[0] - 1], positions[start[1] - 1],
                                                     positions[start[2] - 1], positions[start[3] - 1]);
  if (!centre) return std::unexpected(VolumeMeshingError::internal(kFlatCellText));

  // One run in the given order. With a budget, nothing when that many
  // cavity cells were spent before the last point, or one cavity was too
  // large.
  using Attempt = std::expected<std::optional<Triangulation>, VolumeMeshingError>;
  const auto attempt = [&](const std::vector<std::uint32_t>& order, std::optional<std::size_t> cavity_budget) -> Attempt {
    Triangulation t(std::move(positions), tree_lower, tree_upper);
    t.reserve_for(order.size());
    t.starts = PointLocationStarts(box_lower, box_upper, order.size(), point_count);
    const std::uint32_t first_cell = t.place_cell(start);
    t.finish_cell(first_cell, *centre, (t.position(start[0]) - *centre).length_squared());
    if (volume_meshing::is_cancelled(cancel)) return std::unexpected(VolumeMeshingErrorCode::Cancelled);
    std::size_t spent = 0;
    for (const std::uint32_t i : order) {
      if (volume_meshing::is_cancelled(cancel)) return std::unexpected(VolumeMeshingErrorCode::Cancelled);
      const PointIndex point = i + 1;
      const auto grown = grow_seed_cavity(t, t.position(point));
      if (!grown) return std::unexpected(grown.error());
      if (!*grown) continue;
      if (auto filled = fill_cavity(t, point); !filled) return std::unexpected(filled.error());
      t.starts.remember(t.position(point), point);
      spent += t.cavity.size();
      if (cavity_budget && (spent > *cavity_budget || t.cavity.size() > kDegenerateCavity)) {
        positions = std::move(t.points);
        return std::nullopt;
      }
    }
    return std::optional<Triangulation>(std::move(t));
  };

  // Front points on one sphere (a sphere cage, or co-spherical patches of a
  // scan) inserted before any inner point make cells that all share that
  // sphere; every later point on it then takes all of them into its cavity,
  // and the run turns quadratic. Inner points first leave no such cells:
  // their sphere would hold the inner points. The restart keeps the usual
  // order, and so the same mesh, for every cage that does not need it.
  const std::vector<std::uint32_t> order = insertion_order(flags, first, false);
  auto run = attempt(order, degenerate_cavity_cells * order.size());
  if (!run) return std::unexpected(run.error());
  if (!*run) {
    run = attempt(insertion_order(flags, first, true), std::nullopt);
    if (!run) return std::unexpected(run.error());
  }
  return Run{std::move(**run), start};
}

std::expected<Insertion, VolumeMeshingError> insert_points(Mesh& mesh, const AdvancingFront& front, std::uint32_t first,
                                                           const CancelFlag& cancel, std::size_t degenerate_cavity_cells) {
  auto run = triangulate(mesh, front, first, cancel, degenerate_cavity_cells);
  if (!run) return std::unexpected(run.error());
  Triangulation& t = run->triangulation;
  // Only the cells are read from here on; the search state goes before the
  // tetrahedra are copied out, which lowers the peak of a large cage.
  t.release_search_state();
  // Deleted slots go, each filled by the current last slot.
  for (std::size_t slot = t.cells.size(); slot-- > 0;) {
    if (!t.cells[slot].deleted()) continue;
    t.cells[slot] = t.cells.back();
    t.cells.pop_back();
  }
  return Insertion{t.into_tetrahedrons(), run->start_corners};
}

}  // namespace vossic::tools::tetrahedralize::delaunay::insertion
