// A random soak that looks for bodies passing into or through held, driven
// and sleeping bodies. Each scene is built from its seed: piles of boxes,
// single tetrahedra, tetrahedralized balls, clouds of hundreds of small
// pieces and glass that shatters, of mixed presets and sizes from 0.01 to 1,
// dropped or thrown (up to 30 m/s) onto held, driven (moving) and sleeping
// floors and into held open boxes of various cell sizes and thicknesses, at
// 1, 2 or 4 substeps per 1/60 s step. After every step it measures how deep
// the deepest node of a free body lies inside a held body, a driven one or a
// sleeping one (also once it is woken), and compares that with the bound: the
// resting allowance (0.02) plus one substep's travel at the scene's fastest
// impact speed.
//
// Usage: vossic_tunnel_soak [--scenes N] [--first SEED] [--workers N] [--seed SEED] [--trace 1]
// (--trace 1 prints, after every step, the deepest node inside, where it is
// and how fast it goes, and whether a sleeping floor is awake.)
// One line per scene:
//   seed <s> <body> <floor> substeps <n> deepest <d> bound <b> ok|EXCEEDS hash <h>
// then a summary line: scenes, how many exceeded the bound, the deepest ratio
// of depth to bound and its seed.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "scenes/box_mesh.hpp"
#include "scenes/irregular_scene.hpp"
#include "scenes/scene.hpp"
#include "scenes/tetrahedralized_mesh.hpp"
#include "tetrahedralize/cages.hpp"

namespace {

using vossic::bench::BoxMesh;
using vossic::bench::check;

constexpr double kStep = 1.0 / 60.0;  // s
constexpr double kGravity = 9.81;      // m/s²
constexpr double kAllowance = 0.02;    // the resting overlap contacts leave alone
constexpr int kSteps = 90;             // 1.5 s of simulation after the bodies are placed

// SplitMix64: the same numbers from a seed on every platform and library.
struct Random {
  std::uint64_t state;
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double uniform(double low, double high) { return low + (high - low) * (static_cast<double>(next() >> 11) * 0x1p-53); }
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
  bool chance(double p) { return uniform(0.0, 1.0) < p; }
};

// A body made of box cells on a grid (a slab, an open box), each cell split
// into six tetrahedra around its main diagonal.
struct CellBody {
  VossicVector3 low{};
  VossicVector3 cell{};  // cell size per axis
  int nx = 0, ny = 0, nz = 0;
  std::vector<char> filled;  // x fastest, then y, then z

  bool at(int i, int j, int k) const {
    return i >= 0 && j >= 0 && k >= 0 && i < nx && j < ny && k < nz && filled[(k * ny + j) * nx + i] != 0;
  }
};

double orientation(VossicVector3 a, VossicVector3 b, VossicVector3 c, VossicVector3 d) {
  const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
  const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
  const double wx = d.x - a.x, wy = d.y - a.y, wz = d.z - a.z;
  return ux * (vy * wz - vz * wy) + uy * (vz * wx - vx * wz) + uz * (vx * wy - vy * wx);
}

BoxMesh cell_mesh(const CellBody& body) {
  BoxMesh mesh;
  std::vector<std::int64_t> index((body.nx + 1) * (body.ny + 1) * (body.nz + 1), -1);
  const auto node = [&](int i, int j, int k) {
    std::int64_t& at = index[(k * (body.ny + 1) + j) * (body.nx + 1) + i];
    if (at < 0) {
      at = static_cast<std::int64_t>(mesh.positions.size());
      mesh.positions.push_back({body.low.x + body.cell.x * i, body.low.y + body.cell.y * j, body.low.z + body.cell.z * k});
    }
    return static_cast<std::uint32_t>(at);
  };
  static constexpr int permutations[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  for (int k = 0; k < body.nz; ++k)
    for (int j = 0; j < body.ny; ++j)
      for (int i = 0; i < body.nx; ++i) {
        if (!body.at(i, j, k)) continue;
        for (const auto& permutation : permutations) {
          int c[3] = {i, j, k};
          std::array<std::uint32_t, 4> t{node(i, j, k), 0, 0, 0};
          for (int s = 0; s < 3; ++s) {
            ++c[permutation[s]];
            t[s + 1] = node(c[0], c[1], c[2]);
          }
          if (orientation(mesh.positions[t[0]], mesh.positions[t[1]], mesh.positions[t[2]], mesh.positions[t[3]]) > 0.0)
            std::swap(t[2], t[3]);
          mesh.tetrahedra.push_back(t);
        }
      }
  return mesh;
}

// How far `p` lies inside the body shifted by `offset` (0 outside it): its
// distance to the nearest point outside the filled cells.
double depth_inside(const CellBody& body, VossicVector3 offset, VossicVector3 p) {
  const double x = (p.x - offset.x - body.low.x) / body.cell.x;
  const double y = (p.y - offset.y - body.low.y) / body.cell.y;
  const double z = (p.z - offset.z - body.low.z) / body.cell.z;
  const int i = static_cast<int>(std::floor(x)), j = static_cast<int>(std::floor(y)), k = static_cast<int>(std::floor(z));
  if (!body.at(i, j, k)) return 0.0;
  const double local[3] = {x, y, z};
  const double size[3] = {body.cell.x, body.cell.y, body.cell.z};
  // The nearest empty cell or the grid's outside, searched over the cells
  // within reach (a body is a few cells thick).
  double best = std::min({x * size[0], (body.nx - x) * size[0], y * size[1], (body.ny - y) * size[1], z * size[2],
                          (body.nz - z) * size[2]});
  const int reach = 4;
  for (int c = std::max(0, k - reach); c <= std::min(body.nz - 1, k + reach); ++c)
    for (int b = std::max(0, j - reach); b <= std::min(body.ny - 1, j + reach); ++b)
      for (int a = std::max(0, i - reach); a <= std::min(body.nx - 1, i + reach); ++a) {
        if (body.at(a, b, c)) continue;
        const int cell[3] = {a, b, c};
        double squared = 0.0;
        for (int axis = 0; axis < 3; ++axis) {
          const double gap = std::max({static_cast<double>(cell[axis]) - local[axis], 0.0, local[axis] - (cell[axis] + 1.0)});
          squared += gap * gap * size[axis] * size[axis];
        }
        best = std::min(best, std::sqrt(squared));
      }
  return best;
}

// The top of the body's filled cells above `p` (seen from above) shifted by
// `offset`: an open box's floor in its hollow, its rim on its walls.
double column_top(const CellBody& body, VossicVector3 offset, VossicVector3 p) {
  const int i = std::clamp(static_cast<int>(std::floor((p.x - offset.x - body.low.x) / body.cell.x)), 0, body.nx - 1);
  const int k = std::clamp(static_cast<int>(std::floor((p.z - offset.z - body.low.z) / body.cell.z)), 0, body.nz - 1);
  int j = body.ny;
  while (j > 0 && !body.at(i, j - 1, k)) --j;
  return body.low.y + offset.y + j * body.cell.y;
}

// A body's current shape mapped back to its rest shape: the point of the
// rest shape a point inside one of its tetrahedra now corresponds to. A
// sleeping slab rests where it settled, sagged and bulged under its own
// weight, so its rest cells no longer say where its surface is; woken, it
// bends and cracks under what hits it. Only tetrahedra still near their rest
// shape (every edge within kNearRest of its rest length) map a point: one
// crushed flat would magnify a shallow point into a deep one.
constexpr double kNearRest = 0.25;

class RestMap {
 public:
  RestMap(const BoxMesh& rest, const VossicVector3* positions, const std::uint32_t* corners, std::size_t tetrahedra,
          VossicVector3 cell)
      : rest_(rest), cell_(cell) {
    current_.resize(tetrahedra);
    for (std::size_t t = 0; t < tetrahedra; ++t)
      for (int c = 0; c < 4; ++c) current_[t][c] = positions[corners[4 * t + c]];
    // Only tetrahedra near their rest shape can map a point, so the grid
    // spans them alone: a woken slab's fragments flung across the scene
    // would otherwise stretch it to billions of empty cells.
    std::vector<std::uint32_t> filed;
    low_ = {INFINITY, INFINITY, INFINITY};
    VossicVector3 high{-INFINITY, -INFINITY, -INFINITY};
    for (std::size_t t = 0; t < tetrahedra; ++t) {
      if (!near_rest(t)) continue;
      filed.push_back(static_cast<std::uint32_t>(t));
      for (const VossicVector3& p : current_[t]) {
        low_ = {std::min(low_.x, p.x), std::min(low_.y, p.y), std::min(low_.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
      }
    }
    if (filed.empty()) return;  // no cells: nothing maps a point
    // A tetrahedron holding a point overlaps the point's cell whatever the
    // cell size, so coarser cells find the same first holder; they keep the
    // grid within a few cells per filed tetrahedron.
    const auto cells = [&] {
      for (int axis = 0; axis < 3; ++axis)
        count_[axis] = cell_index(coordinate(high, axis), coordinate(low_, axis), coordinate(cell_, axis)) + 1;
      return static_cast<double>(count_[0]) * count_[1] * count_[2];
    };
    while (cells() > 8.0 * static_cast<double>(filed.size()) + 64.0) cell_ = {2 * cell_.x, 2 * cell_.y, 2 * cell_.z};
    buckets_.resize(static_cast<std::size_t>(count_[0]) * count_[1] * count_[2]);
    for (const std::uint32_t t : filed) {
      int from[3], to[3];
      for (int axis = 0; axis < 3; ++axis) {
        double least = INFINITY, most = -INFINITY;
        for (const VossicVector3& p : current_[t]) {
          least = std::min(least, coordinate(p, axis));
          most = std::max(most, coordinate(p, axis));
        }
        from[axis] = cell_index(least, coordinate(low_, axis), coordinate(cell_, axis));
        to[axis] = cell_index(most, coordinate(low_, axis), coordinate(cell_, axis));
      }
      for (int k = from[2]; k <= to[2]; ++k)
        for (int j = from[1]; j <= to[1]; ++j)
          for (int i = from[0]; i <= to[0]; ++i) buckets_[bucket(i, j, k)].push_back(t);
    }
  }

  // The rest point of `p`, or none when no tetrahedron holds it.
  std::optional<VossicVector3> rest_point(VossicVector3 p) const {
    int at[3];
    for (int axis = 0; axis < 3; ++axis) {
      const double from_low = coordinate(p, axis) - coordinate(low_, axis);
      if (!(from_low >= 0.0)) return std::nullopt;
      at[axis] = cell_index(coordinate(p, axis), coordinate(low_, axis), coordinate(cell_, axis));
      if (at[axis] >= count_[axis]) return std::nullopt;
    }
    for (const std::uint32_t t : buckets_[bucket(at[0], at[1], at[2])]) {
      const std::array<VossicVector3, 4>& q = current_[t];
      const double whole = orientation(q[0], q[1], q[2], q[3]);
      const double weights[4] = {orientation(p, q[1], q[2], q[3]) / whole, orientation(q[0], p, q[2], q[3]) / whole,
                                 orientation(q[0], q[1], p, q[3]) / whole, orientation(q[0], q[1], q[2], p) / whole};
      if (std::min({weights[0], weights[1], weights[2], weights[3]}) < 0.0) continue;
      VossicVector3 r{};
      for (int c = 0; c < 4; ++c) {
        const VossicVector3 corner = rest_.positions[rest_.tetrahedra[t][c]];
        r = {r.x + weights[c] * corner.x, r.y + weights[c] * corner.y, r.z + weights[c] * corner.z};
      }
      return r;
    }
    return std::nullopt;
  }

 private:
  bool near_rest(std::size_t t) const {
    const auto length = [](VossicVector3 a, VossicVector3 b) {
      return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
    };
    for (int a = 0; a < 4; ++a)
      for (int b = a + 1; b < 4; ++b) {
        const double rest = length(rest_.positions[rest_.tetrahedra[t][a]], rest_.positions[rest_.tetrahedra[t][b]]);
        if (!(std::abs(length(current_[t][a], current_[t][b]) - rest) <= kNearRest * rest)) return false;
      }
    return true;
  }
  static double coordinate(VossicVector3 p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }
  static int cell_index(double value, double low, double size) { return static_cast<int>(std::floor((value - low) / size)); }
  std::size_t bucket(int i, int j, int k) const {
    return (static_cast<std::size_t>(k) * count_[1] + static_cast<std::size_t>(j)) * count_[0] + static_cast<std::size_t>(i);
  }

  const BoxMesh& rest_;
  VossicVector3 cell_;
  VossicVector3 low_{};
  std::array<int, 3> count_{};
  std::vector<std::array<VossicVector3, 4>> current_;
  std::vector<std::vector<std::uint32_t>> buckets_;
};

enum class FloorKind { held, driven, sleeping, open_box };
const char* floor_name(FloorKind kind) {
  switch (kind) {
    case FloorKind::held: return "held-floor";
    case FloorKind::driven: return "driven-floor";
    case FloorKind::sleeping: return "sleeping-floor";
    case FloorKind::open_box: return "open-box";
  }
  return "";
}

enum class BodyKind { pile, tetrahedron, ball, cloud, glass };
const char* body_name(BodyKind kind) {
  switch (kind) {
    case BodyKind::pile: return "pile";
    case BodyKind::tetrahedron: return "tetrahedron";
    case BodyKind::ball: return "ball";
    case BodyKind::cloud: return "cloud";
    case BodyKind::glass: return "glass";
  }
  return "";
}

const char* const kPresets[] = {"rubber", "wood", "steel", "jelly", "concrete", "glass", "plastic"};

BoxMesh shifted(BoxMesh mesh, VossicVector3 by) {
  for (VossicVector3& p : mesh.positions) p = {p.x + by.x, p.y + by.y, p.z + by.z};
  return mesh;
}

BoxMesh tetrahedron(VossicVector3 at, double edge) {
  BoxMesh mesh;
  mesh.positions = {at, {at.x + edge, at.y, at.z}, {at.x, at.y, at.z + edge}, {at.x, at.y + edge, at.z}};
  mesh.tetrahedra = {{0, 1, 2, 3}};
  return mesh;
}

const BoxMesh& unit_ball() {
  static const BoxMesh meshed = vossic::bench::tetrahedralized_mesh(
      vossic_bench::sphere(vossic::bench::irregular::sphere_levels), vossic::bench::irregular::sphere_edge);
  return meshed;
}

// One scene as its seed builds it.
struct Soak {
  vossic::bench::Scene scene;
  CellBody passive_body;
  std::uint32_t passive_object = 0;
  FloorKind floor = FloorKind::held;
  BodyKind body = BodyKind::pile;
  double fastest = 0.0;  // m/s: the fastest a free body may hit
  std::vector<std::uint32_t> free_objects;
  std::vector<std::uint32_t> thrown;  // released after the first step
  BoxMesh floor_mesh;

  Soak(std::uint32_t substeps) : scene(kStep, substeps) {}
};

// A thrown body starts one step's travel back along its throw, so that the
// step that drives it up to speed ends where the seed put it.
void add_free(Soak& soak, const BoxMesh& mesh, std::uint32_t material, VossicVector3 velocity, bool self_collision) {
  const bool thrown = velocity.x != 0.0 || velocity.y != 0.0 || velocity.z != 0.0;
  const BoxMesh start = thrown ? shifted(mesh, {-velocity.x * kStep, -velocity.y * kStep, -velocity.z * kStep}) : mesh;
  const std::uint32_t object = soak.scene.add_object(start, material, self_collision, true);
  soak.free_objects.push_back(object);
  if (thrown) {
    soak.scene.throw_object(object, start, velocity);
    soak.thrown.push_back(object);
  }
}

// Where free bodies start: over the middle half of the floor, `height` above
// its top (an open box's rim).
VossicVector3 above(const CellBody& floor, Random& random, double height) {
  const double width = floor.nx * floor.cell.x, depth = floor.nz * floor.cell.z;
  const double top = floor.low.y + floor.ny * floor.cell.y;
  return {floor.low.x + width * random.uniform(0.25, 0.75), top + height,
          floor.low.z + depth * random.uniform(0.25, 0.75)};
}

void build_floor(Soak& soak, Random& random) {
  CellBody& body = soak.passive_body;
  const double cells[] = {0.05, 0.1, 0.2, 0.29, 0.5};
  const double cell = cells[random.below(5)];
  const double thickness = cells[random.below(5)];
  const double width = std::max(1.2, 3.0 * cell);
  body.nx = body.nz = static_cast<int>(std::ceil(width / cell));
  body.cell = {cell, thickness, cell};
  if (soak.floor == FloorKind::open_box) {
    // Walls of one or two cells around a floor, as tall as the box is wide.
    const int wall = 1 + random.below(2);
    body.ny = std::max(2, static_cast<int>(std::ceil(0.6 / thickness)));
    body.nx = body.nz = body.nx + 2 * wall;
    body.filled.assign(body.nx * body.ny * body.nz, 0);
    for (int k = 0; k < body.nz; ++k)
      for (int j = 0; j < body.ny; ++j)
        for (int i = 0; i < body.nx; ++i) {
          const bool side = i < wall || k < wall || i >= body.nx - wall || k >= body.nz - wall;
          body.filled[(k * body.ny + j) * body.nx + i] = side || j == 0 ? 1 : 0;
        }
  } else {
    body.ny = 1 + random.below(3);
    body.filled.assign(body.nx * body.ny * body.nz, 1);
  }
  body.low = {-0.5 * body.nx * cell, -body.ny * thickness, -0.5 * body.nz * cell};
  if (soak.floor == FloorKind::open_box) body.low.y = -thickness;
  soak.floor_mesh = cell_mesh(body);
  const std::uint32_t material = soak.scene.add_preset(kPresets[random.below(7)]);
  soak.passive_object = soak.scene.add_object(soak.floor_mesh, material, false, soak.floor == FloorKind::sleeping);
  if (soak.floor != FloorKind::sleeping) {
    soak.scene.hold(soak.passive_object, soak.floor_mesh);
    return;
  }
  // A free slab resting on a thin held base, stepped until it sleeps.
  CellBody base = body;
  base.ny = 1;
  base.cell.y = 0.05;
  base.low.y = body.low.y - 0.05;
  base.filled.assign(base.nx * base.nz, 1);
  const BoxMesh base_mesh = cell_mesh(base);
  soak.scene.hold(soak.scene.add_object(base_mesh, soak.scene.add_preset("steel"), false, false), base_mesh);
  soak.scene.advance(1);
  for (int settling = 0; settling < 240; ++settling) {
    soak.scene.advance(1);
    std::size_t awake = 0;
    check(vossic_scene_awake_tetrahedron_count(soak.scene.handle(), &awake), "vossic_scene_awake_tetrahedron_count");
    if (awake == 0) break;
  }
}

void build_bodies(Soak& soak, Random& random) {
  const CellBody& floor = soak.passive_body;
  const double height = random.uniform(0.05, 1.5);
  const bool thrown = random.chance(0.4);
  const double speed = thrown ? random.uniform(1.0, 30.0) : 0.0;
  // Straight down or at 45° toward a wall.
  const bool slanted = thrown && random.chance(0.5);
  const VossicVector3 velocity =
      slanted ? VossicVector3{speed * std::sqrt(0.5), -speed * std::sqrt(0.5), 0.0} : VossicVector3{0.0, -speed, 0.0};
  // The fastest impact: the throw and the fall from the highest start to
  // the inner floor (set per body below).
  const double rim = floor.ny * floor.cell.y;
  const auto impact = [&](double highest) { return std::sqrt(speed * speed + 2.0 * kGravity * (highest + rim)); };
  switch (soak.body) {
    case BodyKind::pile: {
      const int count = 3 + random.below(12);
      soak.fastest = impact(height + 0.4 * count);
      for (int b = 0; b < count; ++b) {
        const double size = random.uniform(0.01, 0.3);
        const int n = 1 + random.below(2);
        const VossicVector3 at = above(floor, random, height + 0.4 * b);
        add_free(soak, vossic::bench::box_mesh(at, size / n, n, n, n), soak.scene.add_preset(kPresets[random.below(7)]),
                 velocity, false);
      }
      break;
    }
    case BodyKind::tetrahedron:
      soak.fastest = impact(height);
      add_free(soak, tetrahedron(above(floor, random, height), random.uniform(0.01, 0.1)),
               soak.scene.add_preset(kPresets[random.below(7)]), velocity, false);
      break;
    case BodyKind::ball: {
      const double radius = random.uniform(0.05, 0.5);
      soak.fastest = impact(height + radius);
      const BoxMesh ball = vossic::bench::placed(unit_ball(), radius, random.uniform(0.0, 3.0), {0.0, 0.0, 0.0});
      const VossicVector3 at = above(floor, random, height + radius);
      add_free(soak, shifted(ball, {at.x, at.y, at.z}), soak.scene.add_preset(kPresets[random.below(7)]), velocity,
               false);
      break;
    }
    case BodyKind::cloud: {
      // Hundreds of small pieces at once, one object each.
      const int count = 100 + random.below(200);
      soak.fastest = impact(height + 0.5);
      const std::uint32_t material = soak.scene.add_preset(kPresets[random.below(7)]);
      for (int p = 0; p < count; ++p) {
        VossicVector3 at = above(floor, random, height + random.uniform(0.0, 0.5));
        at.x += random.uniform(-0.2, 0.2);
        at.z += random.uniform(-0.2, 0.2);
        add_free(soak, tetrahedron(at, random.uniform(0.01, 0.04)), material, velocity, false);
      }
      break;
    }
    case BodyKind::glass: {
      // A glass block weak enough to shatter where it lands.
      VossicMaterialParameters parameters;
      check(vossic_material_preset_find("glass", &parameters), "vossic_material_preset_find");
      parameters.toughness *= random.uniform(0.001, 0.05);
      const std::uint32_t material = soak.scene.add_material(parameters);
      const int n = 2 + random.below(3);
      const double size = random.uniform(0.1, 0.6);
      soak.fastest = impact(height);
      add_free(soak, vossic::bench::box_mesh(above(floor, random, height), size / n, n, n, n), material, velocity,
               true);
      break;
    }
  }
}

// The offset of the driven floor at time t: it rises and sinks by 5 cm once a second.
VossicVector3 driven_offset(double t) { return {0.0, 0.05 * std::sin(2.0 * M_PI * t), 0.0}; }

void drive_floor(Soak& soak, double t) {
  const VossicVector3 offset = driven_offset(t);
  std::vector<VossicDrivenVertex> vertices(soak.floor_mesh.positions.size());
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    const VossicVector3 p = soak.floor_mesh.positions[i];
    vertices[i] = {static_cast<std::uint32_t>(i), {p.x + offset.x, p.y + offset.y, p.z + offset.z}};
  }
  check(vossic_scene_drive(soak.scene.handle(), soak.passive_object, vertices.data(), vertices.size()),
        "vossic_scene_drive");
}

// Whether every node of the object stands still (a sleeping body's do).
bool at_rest(VossicScene* scene, std::uint32_t object) {
  const VossicVector3* velocities = nullptr;
  std::size_t count = 0;
  check(vossic_scene_node_velocities(scene, object, &velocities, &count), "vossic_scene_node_velocities");
  for (std::size_t i = 0; i < count; ++i)
    if (velocities[i].x != 0.0 || velocities[i].y != 0.0 || velocities[i].z != 0.0) return false;
  return true;
}

// Where a node lies with respect to an open box: in the box's hollow, out
// beyond its walls below the rim, or elsewhere.
enum class Side { hollow, beyond_walls, elsewhere };

// Where a node lies with respect to the body's footprint seen from above and
// its underside: over the footprint (above the underside), beneath it, or
// beside it above or below the underside.
enum class Place { over, beneath, beside_above, beside_below };

// What the measure remembers of a node from the last step: its side, its
// place, and whether it got beneath the body around its edge, which passes
// through nothing.
struct NodeTrack {
  Side side = Side::elsewhere;
  Place place = Place::over;
  bool came_around = false;
  bool seen = false;
};

// Beneath the box's underside a node is in neither its hollow nor beside its
// walls: one there (passed through the floor or come around) is judged as
// beneath the body.
Side side_of(const CellBody& box, VossicVector3 p) {
  const double rim = box.low.y + box.ny * box.cell.y;
  if (!(p.y < rim) || p.y < box.low.y) return Side::elsewhere;
  const double x = (p.x - box.low.x) / box.cell.x, z = (p.z - box.low.z) / box.cell.z;
  if (x < 0.0 || z < 0.0 || x > box.nx || z > box.nz) return Side::beyond_walls;
  const int i = static_cast<int>(std::floor(x)), k = static_cast<int>(std::floor(z));
  return box.at(i, box.ny - 1, k) ? Side::elsewhere : Side::hollow;
}

// How deep the deepest free node lies inside the passive body, or infinity
// when a node passed through it: beneath it within its footprint farther
// below its top than the bound, or still there at the `last` step (unless it
// came around the body's edge), or from an open box's hollow to beyond its
// walls between two steps while below the rim. `tracks` keeps each node's
// side and place from the last step. `where` names the deepest node (object,
// node) for a trace.
double deepest_inside(Soak& soak, VossicVector3 offset, double bound, bool last,
                      std::vector<std::vector<NodeTrack>>& tracks, std::pair<std::uint32_t, std::size_t>& where) {
  const CellBody& body = soak.passive_body;
  // A sleeping slab is measured in the shape it has now (held and driven
  // bodies keep theirs, shifted by the offset).
  std::optional<RestMap> rest_map;
  if (soak.floor == FloorKind::sleeping) {
    const VossicVector3* positions = nullptr;
    const std::uint32_t* corners = nullptr;
    std::size_t count = 0, tetrahedra = 0;
    check(vossic_scene_node_positions(soak.scene.handle(), soak.passive_object, &positions, &count),
          "vossic_scene_node_positions");
    check(vossic_scene_tetrahedron_nodes(soak.scene.handle(), soak.passive_object, &corners, &tetrahedra),
          "vossic_scene_tetrahedron_nodes");
    if (tetrahedra != soak.floor_mesh.tetrahedra.size()) throw std::runtime_error("the floor lost tetrahedra");
    rest_map.emplace(soak.floor_mesh, positions, corners, tetrahedra, body.cell);
  }
  const auto depth_of = [&](VossicVector3 p) {
    if (!rest_map) return depth_inside(body, offset, p);
    const std::optional<VossicVector3> rest = rest_map->rest_point(p);
    return rest ? depth_inside(body, {0.0, 0.0, 0.0}, *rest) : 0.0;
  };
  double deepest = 0.0;
  bool passed = false;  // every node's track is kept up to date even so
  // Names the first node found passing through.
  const auto pass = [&](std::uint32_t object, std::size_t node, VossicVector3 p, const char* how) {
    if (passed) return;
    std::fprintf(stderr, "  object %u node %zu at (%.4f, %.4f, %.4f) %s\n", object, node, p.x, p.y, p.z, how);
    where = {object, node};
    passed = true;
  };
  tracks.resize(soak.free_objects.size());
  for (std::size_t o = 0; o < soak.free_objects.size(); ++o) {
    const VossicVector3* positions = nullptr;
    std::size_t count = 0;
    check(vossic_scene_node_positions(soak.scene.handle(), soak.free_objects[o], &positions, &count),
          "vossic_scene_node_positions");
    tracks[o].resize(count);
    for (std::size_t i = 0; i < count; ++i) {
      const VossicVector3 p = positions[i];
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
        pass(soak.free_objects[o], i, p, "is not finite");
        continue;
      }
      const double depth = depth_of(p);
      if (depth > deepest && !passed) {
        deepest = depth;
        where = {soak.free_objects[o], i};
      }
      // How far the node lies inside the body's footprint, seen from above.
      const double inset = std::min({p.x - body.low.x - offset.x, body.low.x + offset.x + body.nx * body.cell.x - p.x,
                                     p.z - body.low.z - offset.z, body.low.z + offset.z + body.nz * body.cell.z - p.z});
      const bool below = p.y < body.low.y + offset.y;
      NodeTrack& track = tracks[o][i];
      const Place place = inset > 0.0 ? (below ? Place::beneath : Place::over)
                                      : (below ? Place::beside_below : Place::beside_above);
      // A node gets beneath the body around its edge: from beside it below
      // its underside (a piece falling over the edge and swinging in under
      // it), or across the underside's level no farther in from the edge
      // than the bound, from over the footprint or from beside it (a body
      // sliding down a side within its resting overlap, and on down, its
      // nodes crossing the side's plane to and fro). It stays come around
      // while it stays beneath.
      const bool around_now =
          track.seen && (track.place == Place::beside_below ||
                         ((track.place == Place::over || track.place == Place::beside_above) && inset <= bound));
      track.came_around = place == Place::beneath && (around_now || (track.place == Place::beneath && track.came_around));
      track.place = place;
      track.seen = true;
      // Any other node beneath the body went in through it: its depth is how
      // far below the top it lies (a floor thinner than one substep's travel
      // may be poked through and the node pushed back), and one deeper than
      // the bound, or still beneath at the end, passed through.
      if (place == Place::beneath && !track.came_around) {
        const double below_top = column_top(body, offset, p) - p.y;
        if (below_top > bound || last) pass(soak.free_objects[o], i, p, "under the body");
        if (below_top > deepest && !passed) {
          deepest = below_top;
          where = {soak.free_objects[o], i};
        }
      }
      if (soak.floor != FloorKind::open_box) continue;
      const Side now = side_of(body, p);
      if (track.side == Side::hollow && now == Side::beyond_walls) pass(soak.free_objects[o], i, p, "went through a wall");
      track.side = now;
    }
  }
  return passed ? INFINITY : deepest;
}

struct Outcome {
  double deepest = 0.0;
  double bound = 0.0;
  std::uint64_t hash = 0;
};

// One line for a trace: the step, the depth and where the deepest node is and
// how fast it goes.
void print_trace(VossicScene* scene, int step, double depth, std::pair<std::uint32_t, std::size_t> where,
                 bool passive) {
  const VossicVector3* positions = nullptr;
  const VossicVector3* velocities = nullptr;
  std::size_t count = 0;
  check(vossic_scene_node_positions(scene, where.first, &positions, &count), "vossic_scene_node_positions");
  const VossicVector3 p = where.second < count ? positions[where.second] : VossicVector3{};
  check(vossic_scene_node_velocities(scene, where.first, &velocities, &count), "vossic_scene_node_velocities");
  const VossicVector3 v = where.second < count ? velocities[where.second] : VossicVector3{};
  std::fprintf(stderr, "  step %d depth %.4f object %u node %zu at (%.4f, %.4f, %.4f) velocity (%.3f, %.3f, %.3f)%s\n",
               step, depth, where.first, where.second, p.x, p.y, p.z, v.x, v.y, v.z, passive ? "" : " (body awake)");
}

Outcome run(std::uint64_t seed, std::size_t workers, bool trace, FloorKind& floor_out, BodyKind& body_out,
            std::uint32_t& substeps_out) {
  Random random{seed};
  const std::uint32_t substep_counts[] = {1, 2, 4};
  const std::uint32_t substeps = substep_counts[random.below(3)];
  Soak soak(substeps);
  soak.scene.set_worker_count(workers);
  soak.floor = static_cast<FloorKind>(random.below(4));
  soak.body = static_cast<BodyKind>(random.below(5));
  build_floor(soak, random);
  build_bodies(soak, random);
  if (trace)
    std::fprintf(stderr, "  passive body: %zu tetrahedra, cells (%.3f, %.3f, %.3f) of %d x %d x %d\n",
                 soak.floor_mesh.tetrahedra.size(), soak.passive_body.cell.x, soak.passive_body.cell.y,
                 soak.passive_body.cell.z, soak.passive_body.nx, soak.passive_body.ny, soak.passive_body.nz);
  floor_out = soak.floor;
  body_out = soak.body;
  substeps_out = substeps;

  Outcome outcome;
  outcome.bound = kAllowance + soak.fastest * kStep / substeps;
  double t = 0.0;
  std::vector<std::vector<NodeTrack>> tracks;
  // One step drives the thrown bodies up to speed, from one step's travel
  // back along their throw to where the seed put them; released, they fly on.
  soak.scene.advance(1);
  for (const std::uint32_t object : soak.thrown) soak.scene.release(object);
  for (int step = 0; step < kSteps; ++step) {
    t += kStep;
    if (soak.floor == FloorKind::driven) drive_floor(soak, t);
    soak.scene.advance(1);
    // A sleeping floor woken by what hits it counts too: pieces that fall
    // through it while it is awake have passed through it all the same. The
    // trace says when it is awake.
    const bool passive = soak.floor != FloorKind::sleeping || at_rest(soak.scene.handle(), soak.passive_object);
    const VossicVector3 offset = soak.floor == FloorKind::driven ? driven_offset(t) : VossicVector3{};
    std::pair<std::uint32_t, std::size_t> where{};
    const double depth = deepest_inside(soak, offset, outcome.bound, step + 1 == kSteps, tracks, where);
    if (trace && depth > 0.0) print_trace(soak.scene.handle(), step, depth, where, passive);
    outcome.deepest = std::max(outcome.deepest, depth);
  }
  outcome.hash = soak.scene.state_hash();
  return outcome;
}

bool parse(const char* text, long long& value) {
  char* end = nullptr;
  value = std::strtoll(text, &end, 10);
  return end != text && *end == '\0' && value >= 0;
}

}  // namespace

int main(int argc, char** argv) {
  long long scenes = 500, first = 1, workers = 1, only = -1, trace = 0;
  for (int a = 1; a + 1 < argc; a += 2) {
    const std::string_view flag = argv[a];
    long long value = 0;
    if (!parse(argv[a + 1], value)) return 2;
    if (flag == "--scenes") scenes = value;
    else if (flag == "--first") first = value;
    else if (flag == "--workers") workers = std::max(1LL, value);
    else if (flag == "--seed") only = value;
    else if (flag == "--trace") trace = value;
    else return 2;
  }
  if (only >= 0) {
    first = only;
    scenes = 1;
  }
  std::size_t exceeded = 0;
  double worst_ratio = 0.0;
  long long worst_seed = -1;
  try {
    for (long long seed = first; seed < first + scenes; ++seed) {
      FloorKind floor{};
      BodyKind body{};
      std::uint32_t substeps = 0;
      const Outcome outcome = run(static_cast<std::uint64_t>(seed), static_cast<std::size_t>(workers), trace != 0, floor,
                                  body, substeps);
      const bool ok = outcome.deepest <= outcome.bound;
      exceeded += ok ? 0 : 1;
      const double ratio = outcome.deepest / outcome.bound;
      if (!(ratio <= worst_ratio)) {
        worst_ratio = ratio;
        worst_seed = seed;
      }
      std::printf("seed %lld %s %s substeps %u deepest %.4f bound %.4f %s hash %s\n", seed, body_name(body),
                  floor_name(floor), substeps, outcome.deepest, outcome.bound, ok ? "ok" : "EXCEEDS",
                  vossic::bench::hash_text(outcome.hash).c_str());
      std::fflush(stdout);
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  std::printf("scenes %lld exceeded %zu worst depth/bound %.3f at seed %lld\n", scenes, exceeded, worst_ratio, worst_seed);
  return exceeded == 0 ? 0 : 1;
}
