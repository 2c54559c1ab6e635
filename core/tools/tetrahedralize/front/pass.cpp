#include <algorithm>
#include <tuple>

#include "core/error/internal_fault.hpp"
#include "core/tools/tetrahedralize/front/advancing_front_mesher.hpp"
#include "core/tools/tetrahedralize/kernel/thin_walls.hpp"

// The advancing-front pass: choose the front face of least key, gather the
// front around it and close it, until the front is empty, encloses a
// negative volume or a base face reaches the class limit.
namespace vossic::tools::tetrahedralize::advancing_front_mesher {
namespace {

// Below this many entries in the face list the grid costs more than a scan.
constexpr std::size_t kGridFaceMinimum = 500;
constexpr std::uint32_t kStarFillClass = 5;

bool inside_box(const Vector3& p, const Vector3& lower, const Vector3& upper) {
  for (int axis = 0; axis < 3; ++axis) {
    if (!(lower[axis] <= p[axis] && p[axis] <= upper[axis])) return false;
  }
  return true;
}

// The pass reads the points of its faces' corners without the front's
// checked reader: add_face checked every corner, and point numbers are
// never given up, so they stay valid (the reader's range check cost a
// compare and a branch per corner of every face scanned).
FrontPoint& point_at(AdvancingFront& front, std::uint32_t corner) { return front.points[corner - 1]; }
const FrontPoint& point_at(const AdvancingFront& front, std::uint32_t corner) { return front.points[corner - 1]; }

std::int32_t face_key(const AdvancingFront& front, const FrontFace& face) {
  std::uint32_t key = face.face_class;
  for (const std::uint32_t c : face.corners) key += point_at(front, c).front_number;
  return static_cast<std::int32_t>(key);
}

// Drops deleted faces, regroups the points by shared faces (one group when
// any group encloses a negative volume) and refills the grid. Kept out of
// line: inlined into the pass (the compiler does so once the gathering is
// small enough), the pass runs slower (bench case: Cheese).
[[gnu::noinline]] void regroup(AdvancingFront& front) {
  // Each point takes the least point number of the points joined to it by
  // faces (its own when on none): what spreading the least number over
  // each face until nothing changes gives, in one pass of a union-find whose
  // roots are the least numbers. Once settled, a point's group can have
  // moved from its own number only where it was a corner of a face since the
  // last regrouping, or is new: only those are visited, not every point of
  // the domain.
  std::vector<std::uint32_t>& root = front.group_roots;
  root.resize(front.points.size() + 1);
  std::vector<std::uint32_t>& touched = front.fresh_points;
  if (!front.groups_settled) {
    touched.resize(front.points.size());
    for (std::uint32_t p = 1; p <= front.points.size(); ++p) touched[p - 1] = p;
  } else {
    // Sized once and written in place: an insertion per face was a call each.
    std::size_t at = touched.size();
    touched.resize(at + 3 * front.faces.size());
    for (const FrontFace& face : front.faces) {
      for (const std::uint32_t c : face.corners) touched[at++] = c;
    }
  }
  for (const std::uint32_t p : touched) {
    root[p] = p;
    point_at(front, p).group = p;
  }
  touched.clear();
  // A grid kept up to date since it was built holds the live faces: it is
  // refiled under their new numbers and groups, not filled anew.
  const bool refile = front.grid_allowed && front.grid_built;
  std::vector<std::uint32_t>& renumbered = front.face_renumbering;
  if (refile) {
    renumbered.resize(front.faces.size());
    std::uint32_t kept = 0;
    for (std::size_t f = 0; f < front.faces.size(); ++f) {
      kept += front.faces[f].deleted ? 0 : 1;
      renumbered[f] = front.faces[f].deleted ? 0 : kept;
    }
  }
  front.drop_deleted_faces();
  const auto find = [&root](std::uint32_t p) {
    while (root[p] != p) {
      root[p] = root[root[p]];
      p = root[p];
    }
    return p;
  };
  for (const FrontFace& face : front.faces) {
    for (int k = 1; k < 3; ++k) {
      const std::uint32_t a = find(face.corners[0]);
      const std::uint32_t b = find(face.corners[k]);
      if (a < b) root[b] = a;
      if (b < a) root[a] = b;
    }
  }
  for (const FrontFace& face : front.faces) {
    for (const std::uint32_t c : face.corners) point_at(front, c).group = find(c);
  }
  front.groups_settled = true;
  // Each group's volume summed in face order, by group number (a point
  // number) instead of through a map: thin walls leave many groups.
  std::vector<double>& volumes = front.group_volumes;
  volumes.resize(front.points.size() + 1, 0.0);
  for (std::size_t f = 0; f < front.faces.size(); ++f) {
    FrontFace& face = front.faces[f];
    face.group = point_at(front, face.corners[0]).group;
    volumes[face.group] += front.face_volume_terms[f];
  }
  bool negative = false;
  for (const FrontFace& face : front.faces) {
    negative = negative || volumes[face.group] < 0.0;
    volumes[face.group] = 0.0;
  }
  if (negative) {
    for (FrontFace& face : front.faces) face.group = 1;
    for (FrontPoint& point : front.points) point.group = 1;
    front.groups_settled = false;
  }
  if (refile) {
    front.search.refile(renumbered, front.faces);
  } else if (front.grid_allowed) {
    // Kept up to date from here: the base face's gathering, which follows
    // with no change to the faces, need not fill it again.
    front.search.create(front.points, front.faces, front.face_extents);
    front.grid_built = true;
  }
  front.countdown = static_cast<std::int32_t>(front.live_faces) / 10;
  front.onward = 0;
}

std::uint32_t choose_base_face(AdvancingFront& front) {
  for (std::size_t position = front.onward; position < front.faces.size(); ++position) {
    const FrontFace& face = front.faces[position];
    if (face.deleted) continue;
    const std::int32_t key = face_key(front, face);
    if (key <= front.last_minimum) {
      front.last_minimum = key;
      front.onward = static_cast<std::uint32_t>(position + 1);
      return static_cast<std::uint32_t>(position + 1);
    }
  }
  std::uint32_t best = 0;
  std::int32_t best_key = 0;
  for (std::size_t position = 0; position < front.faces.size(); ++position) {
    const FrontFace& face = front.faces[position];
    if (face.deleted) continue;
    const std::int32_t key = face_key(front, face);
    if (best == 0 || key <= best_key) {
      best = static_cast<std::uint32_t>(position + 1);
      best_key = key;
    }
  }
  if (best == 0) error::fault("a front with a valid face has a base face");
  front.last_minimum = best_key;
  front.onward = 0;
  return best;
}

bool near_point(const Vector3& p, const Vector3& centre, double radius_squared) {
  return (p - centre).length_squared() <= radius_squared;
}

// A base face with the front around it and the lists it is gathered
// through, kept from one base face to the next so that their room stays.
struct Gathering {
  BaseFace base;
  // The near and far faces: the first near_count and far_count entries,
  // each with its corners as read when it was found (the renumbering reads
  // them from here in list order: the face records were out of the cache
  // again by then). Their room only grows.
  struct Found {
    std::uint32_t face;
    std::array<std::uint32_t, 3> corners;
  };
  std::vector<Found> near;
  std::vector<Found> far;
  std::size_t near_count = 0;
  std::size_t far_count = 0;
  // A group's faces gathered from its own list, with the cell where the
  // grid walk meets each first.
  struct Met {
    std::size_t cell;
    Found found;
    bool is_near;
  };
  std::vector<Met> met;
  // Room for three local points per face, grown only: sizing the local
  // point list to that per base face cleared it every time.
  std::vector<std::uint32_t> slots;

  // Room for this many more faces in each list.
  void make_room(std::size_t more) {
    if (near.size() < near_count + more) near.resize(2 * (near_count + more));
    if (far.size() < far_count + more) far.resize(2 * (far_count + more));
  }
  void add(std::uint32_t face, const std::array<std::uint32_t, 3>& corners, bool is_near) {
    put(near.data(), far.data(), near_count, far_count, {face, corners}, is_near);
  }
  // Appends to one of two lists with room, given by their starts and counts.
  static void put(Found* near_list, Found* far_list, std::size_t& near_count, std::size_t& far_count,
                  const Found& found, bool is_near) {
    // The place chosen as a value, not by a branch, and written once.
    Found* const place = is_near ? near_list + near_count : far_list + far_count;
    *place = found;
    near_count += is_near ? 1 : 0;
    far_count += is_near ? 0 : 1;
  }
};

// The base face first, then the live faces of its group near P0, split as
// `AdvancingFront::locals` splits them: near when the centroid is within
// reach of P0 (the base face always), far otherwise, each list in the order
// the faces were found. Through the grid the split is made where the face's
// corners are read, with the centroid computed as the kept one is.
void candidates(AdvancingFront& front, std::uint32_t base, const Vector3& p0, float radius, double reach_squared,
                Gathering& gathering) {
  gathering.near_count = 0;
  gathering.far_count = 0;
  gathering.make_room(1);
  gathering.add(base, front.face(base).corners, true);
  const std::uint32_t group = front.face(base).group;
  const double r = radius;
  const Vector3 reach{r, r, r};
  auto wanted = [&](std::uint32_t f) {
    const FrontFace& face = front.face(f);
    return face.group == group && !face.deleted && f != base;
  };
  if (front.grid_allowed) {
    GeometricSearch& search = front.search;
    if (!search.grid) return;
    Grid& grid = *search.grid;
    // The corners come with the face's entry and are read in place: the
    // front's checked readers and the copied corners were a fifth of the
    // gathering's instructions. The grid keeps the greatest corner it was
    // given, checked here once per query instead of per face (the front's
    // own reader faults on a bad one); the front's points never shrink.
    const PointPlace* const places = front.places.data();
    if (std::size_t{grid.greatest_corner_index} >= front.places.size()) [[unlikely]] {
      front.position(grid.greatest_corner_index + 1);
    }
    Vector3 lower = p0 - reach;
    Vector3 upper = p0 + reach;
    for (int axis = 0; axis < 3; ++axis) {
      lower[axis] = std::max(lower[axis], grid.min[axis]);
      upper[axis] = std::min(upper[axis], grid.max[axis]);
    }
    const auto [x0, x1] = grid.cell_range(0, lower, upper);
    const auto [y0, y1] = grid.cell_range(1, lower, upper);
    const auto [z0, z1] = grid.cell_range(2, lower, upper);
    const double r2 = r * r;
    using Pair = double __attribute__((vector_size(16)));
    const Pair p0x{p0.x, p0.x};
    const Pair p0y{p0.y, p0.y};
    const Pair p0z{p0.z, p0.z};
    // Whether the face is gathered, and then whether it is near. The
    // centroid from the corners is the kept one, and cheaper than reading it.
    const auto judge = [&](const std::array<std::uint32_t, 3>& corners, bool& is_near) {
      const Vector3& a = places[corners[0] - 1].position;
      const Vector3& b = places[corners[1] - 1].position;
      const Vector3& c = places[corners[2] - 1].position;
      // x and y side by side in one register, the same sums and products.
      const Pair xy = ((Pair{a.x, a.y} + Pair{b.x, b.y} + Pair{c.x, c.y}) * 0.3333333333333333) - Pair{p0.x, p0.y};
      const double dz = (a.z + b.z + c.z) * 0.3333333333333333 - p0.z;
      const Pair xy2 = xy * xy;
      const double to_centroid = xy2[0] + xy2[1] + dz * dz;
      // A distance that is not a number fails the comparison: far.
      is_near = reach_squared >= to_centroid;
      // The centroid's distance is at hand and settles most faces met. The
      // first two corners' distances are taken side by side, with
      // near_point's differences, products and sums in its order.
      if (to_centroid <= r2) return true;
      const Pair ex = Pair{a.x, b.x} - p0x;
      const Pair ey = Pair{a.y, b.y} - p0y;
      const Pair ez = Pair{a.z, b.z} - p0z;
      const Pair to_ab = ex * ex + ey * ey + ez * ez;
      return to_ab[0] <= r2 || to_ab[1] <= r2 || near_point(c, p0, r2);
    };
    const std::uint64_t covered = std::uint64_t{x1 - x0 + 1} * (y1 - y0 + 1) * (z1 - z0 + 1);
    if (grid.group_count(group) < covered) {
      // The group has fewer faces than the query has cells: its own list
      // gives the walk's list. The walk below judges each face whose cells
      // meet the query's once, in the cell where it meets it first (per
      // axis the later of the face's first cell and the query's), in cell
      // order and by number within a cell; so are these sorted.
      std::vector<Gathering::Met>& met = gathering.met;
      met.clear();
      for (std::uint32_t f = grid.group_lists[group].first; f != 0; f = grid.members[f - 1].next) {
        const Grid::Member& member = grid.members[f - 1];
        const auto& [lowest, highest] = std::tie(member.lowest, member.highest);
        if (highest[0] < x0 || lowest[0] > x1 || highest[1] < y0 || lowest[1] > y1 || highest[2] < z0 ||
            lowest[2] > z1 || f == base) {
          continue;
        }
        bool is_near = false;
        if (!judge(member.corners, is_near)) continue;
        const std::size_t index =
            grid.cell_index(std::max(lowest[0], x0), std::max(lowest[1], y0), std::max(lowest[2], z0));
        met.push_back({index, {f, member.corners}, is_near});
      }
      std::sort(met.begin(), met.end(), [](const Gathering::Met& m, const Gathering::Met& n) {
        return m.cell != n.cell ? m.cell < n.cell : m.found.face < n.found.face;
      });
      gathering.make_room(met.size());
      for (const Gathering::Met& m : met) gathering.add(m.found.face, m.found.corners, m.is_near);
      return;
    }
    const std::uint64_t last = Grid::group_last(group);
    // The counts stay in locals through a cell's run: stored through the
    // gathering, they were read back for every face.
    std::size_t near_count = gathering.near_count;
    std::size_t far_count = gathering.far_count;
    for (std::uint32_t i = x0; i <= x1; ++i) {
      for (std::uint32_t j = y0; j <= y1; ++j) {
        for (std::uint32_t k = z0; k <= z1; ++k) {
          const std::uint32_t start = Grid::query_start(i, j, k, x0, y0, z0);
          const std::size_t index = grid.cell_index(i, j, k);
          const Filed* const end = grid.cells[index].data() + grid.cells[index].size();
          const Filed* at = grid.group_start(index, group);
          gathering.near_count = near_count;
          gathering.far_count = far_count;
          gathering.make_room(static_cast<std::size_t>(end - at));
          Gathering::Found* const near = gathering.near.data();
          Gathering::Found* const far = gathering.far.data();
          for (; at != end && at->key <= last; ++at) {
            // A face is judged once per query, near or not, in the first
            // cell that holds it: it reads the same in every cell. The grid
            // holds live faces only, each under its group.
            if (!Grid::met_first(at->key, start)) continue;
            const std::uint32_t f = Grid::face_of(at->key);
            if (f == base) continue;
            bool is_near = false;
            if (judge(at->corners, is_near)) Gathering::put(near, far, near_count, far_count, {f, at->corners}, is_near);
          }
        }
      }
    }
    gathering.near_count = near_count;
    gathering.far_count = far_count;
    return;
  }
  // The faces whose box meets the query's, split by their kept centroid in
  // the same pass.
  const Vector3 lower = p0 - reach;
  const Vector3 upper = p0 + reach;
  gathering.make_room(front.faces.size());
  for (std::uint32_t f = 1; f <= front.faces.size(); ++f) {
    if (!wanted(f)) continue;
    const FaceExtent& extent = front.extent(f);
    bool meets = true;
    for (int axis = 0; axis < 3; ++axis) {
      if (extent.upper[axis] < lower[axis] || extent.lower[axis] > upper[axis]) meets = false;
    }
    // A distance that is not a number fails the comparison: far.
    if (meets) gathering.add(f, front.face(f).corners, reach_squared >= (extent.centroid - p0).length_squared());
  }
}

// The grid is given up once the face list is short, and otherwise built
// before the first query that needs it.
void keep_grid(AdvancingFront& front) {
  if (!front.grid_allowed) return;
  if (front.faces.size() < kGridFaceMinimum) {
    front.grid_allowed = false;
  } else if (!front.grid_built) {
    front.search.create(front.points, front.faces, front.face_extents);
    front.grid_built = true;
  }
}

const BaseFace& gather(AdvancingFront& front, const Mesh& mesh, std::uint32_t base, std::uint32_t previous_class,
                       Gathering& gathering) {
  const auto [p0, p1, p2] = front.triangle(front.face(base).corners);
  BaseFace& result = gathering.base;
  result.points.clear();
  result.front_points.clear();
  result.faces.clear();
  result.point_sizes.clear();
  result.centroid = (p0 + p1 + p2) * 0.3333333333333333;
  const double h = capped_mesh_size(mesh, result.centroid);
  const double m = ((p1 - p0).length() + (p2 - p0).length() + (p2 - p1).length()) / 3.0;
  const double s = std::max(m, h);
  const auto radius = static_cast<float>((2.0 * previous_class + 1.0) * s);
  const double reach = (previous_class + 1.0) * s;

  keep_grid(front);
  const float reach_single = static_cast<float>(reach);
  candidates(front, base, p0, radius, static_cast<double>(reach_single * reach_single), gathering);
  result.near_count = gathering.near_count;
  const std::size_t face_count = gathering.near_count + gathering.far_count;
  result.face_numbers.resize(face_count);
  result.faces.resize(face_count);
  if (front.local_numbers.size() < front.points.size()) front.local_numbers.resize(front.points.size(), 0);
  // Sized first and filled by place: appending costs a call per entry here.
  // Three slots per face are room for every point numbered, and the
  // gathered corners are live faces' (the grid's were checked by the
  // query), so no face is checked on its own.
  std::vector<std::uint32_t>& slots = gathering.slots;
  if (slots.size() < 3 * face_count) slots.resize(3 * face_count);
  std::uint32_t point_count = 0;
  std::size_t k = 0;
  const auto number = [&](const std::vector<Gathering::Found>& list, std::size_t count) {
    for (std::size_t n = 0; n < count; ++n, ++k) {
      result.face_numbers[k] = list[n].face;
      result.faces[k] = front.renumber_face_locally(list[n].corners, slots.data(), point_count);
    }
  };
  number(gathering.near, gathering.near_count);
  number(gathering.far, gathering.far_count);
  result.front_points.assign(slots.begin(), slots.begin() + point_count);
  result.points.resize(point_count);
  result.face_class = front.face(base).face_class;
  const bool sized = result.face_class <= kSizeCheckedLevels;
  if (sized) result.point_sizes.resize(point_count);
  for (std::uint32_t k = 0; k < point_count; ++k) {
    const std::uint32_t p = result.front_points[k];
    // A gathered corner, read as point_at reads it.
    PointPlace& place = front.places[p - 1];
    result.points[k] = place.position;
    front.local_numbers[p - 1] = 0;
    if (sized) {
      if (!(place.wanted_size >= 0.0)) place.wanted_size = capped_mesh_size(mesh, place.position);
      result.point_sizes[k] = place.wanted_size;
    }
  }
  result.local_size = h;
  result.reach = reach;
  return result;
}

}  // namespace

std::expected<void, VolumeMeshingError> advancing_front_pass(Mesh& mesh, std::uint32_t domain, const Vector3& lower,
                                                             const Vector3& upper, std::uint32_t pass,
                                                             const CancelFlag& cancel, bool open_elements_found,
                                                             profile::Profile* sink) {
  if (!open_elements_found) mesh.find_open_elements(domain);
  AdvancingFrontMesher mesher;
  AdvancingFront& front = mesher.front;
  std::vector<std::uint32_t> point_map(mesh.points().size() + 1, 0);
  front.reserve(mesh.points().size(), mesh.open_elements().size());
  for (PointIndex p = 1; p <= mesh.points().size(); ++p) {
    if (inside_box(mesh.position(p), lower, upper)) point_map[p] = front.add_point(mesh.position(p), p);
  }
  for (const OpenElement& open : mesh.open_elements()) {
    std::array<std::uint32_t, 3> corners{};
    for (int k = 0; k < 3; ++k) {
      corners[k] = point_map.at(open.corners[k]);
      if (corners[k] == 0) return std::unexpected(VolumeMeshingError::internal("open element outside the domain box"));
    }
    front.add_face(corners);
  }
  const std::size_t first_new_element = mesh.volume_elements().size();
  const auto class_limit = static_cast<std::int32_t>(10 * pass + 15);
  for (const FrontFace& face : front.faces) {
    if (face.deleted) continue;
    for (const std::uint32_t c : face.corners) front.point(c).front_number = 0;
  }
  if (volume_meshing::is_cancelled(cancel)) return std::unexpected(VolumeMeshingErrorCode::Cancelled);

  std::uint32_t previous_class = 1;
  Gathering gathering;
  std::uint64_t tried_count = 0;
  std::uint64_t closed_count = 0;
  std::uint64_t gathered_count = 0;
  while (front.live_faces != 0) {
    if (front.countdown > 0) {
      --front.countdown;
    } else {
      regroup(front);
    }
    const std::uint32_t base_number = choose_base_face(front);
    const std::uint32_t face_class = front.faces[base_number - 1].face_class;
    // A face that is not tried needs no front around it; the grid is kept
    // as the gathering would keep it.
    const bool tried = face_class <= thin_walls::kStrategy.last_attempted_class;
    const BaseFace* const base = tried ? &gather(front, mesh, base_number, previous_class, gathering) : nullptr;
    if (!tried) keep_grid(front);
    if (front.volume < 0.0) break;
    previous_class = face_class;
    if (tried) {
      ++tried_count;
      gathered_count += base->faces.size();
    }
    const bool filled =
        tried && face_class >= kStarFillClass && mesher.fill_star_shaped_hole(mesh, base_number, face_class);
    closed_count += filled ? 1 : 0;
    if (!filled) {
      auto application = tried ? mesher.choose_rule(*base, mesh, face_class) : std::nullopt;
      if (application) {
        ++closed_count;
        mesher.apply(mesh, *base, *application);
      } else {
        ++front.faces[base_number - 1].face_class;
      }
      if (static_cast<std::int32_t>(face_class) >= class_limit) break;
      // While the faces still open are held between thin walls, the pass
      // ends at the strategy's lower class limit: those faces are raised one
      // class at a time, each attempt gathering the front wider, and almost
      // none closes; the repair and the refill after the pass close them
      // sooner. Bench cases: Cheese, Blade/612.
      if (face_class >= thin_walls::kStrategy.held_class_limit &&
          thin_walls::held_between_walls(front.live_faces, mesh.volume_elements().size())) {
        break;
      }
    }
    if (volume_meshing::is_cancelled(cancel)) return std::unexpected(VolumeMeshingErrorCode::Cancelled);
  }
  if (sink != nullptr) {
    sink->add("base faces tried", tried_count);
    sink->add("base faces closed", closed_count);
    sink->add("faces gathered", gathered_count);
  }
  for (std::size_t e = first_new_element; e < mesh.volume_elements().size(); ++e) mesh.volume_element(e).domain = domain;
  mesh.calculate_surfaces_of_node();
  // The pass only adds elements, so the search is redone only where they lie.
  mesh.update_open_elements(domain, first_new_element);
  return {};
}

}  // namespace vossic::tools::tetrahedralize::advancing_front_mesher
