#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/math/vector3.hpp"
#include "core/tools/tetrahedralize/front/front_records.hpp"

namespace vossic::tools::tetrahedralize::geometric_search {

// A face as a grid cell holds it: its key, (group << 32) | (face number
// << 3) | lowest, and its corners, which never change while it is live. A
// query reads the corners from the cell's run, which it walks in order,
// instead of from the face's record, which it would meet at random.
struct Filed {
  std::uint64_t key = 0;
  std::array<std::uint32_t, 3> corners{};

  friend bool operator==(const Filed&, const Filed&) = default;
};

// A uniform grid of front faces for neighbourhood queries on a large
// front. Its box and cell sizes are fixed when it is made; faces beyond the
// box are filed in the border cells.
struct Grid {
  // Cell (i, j, k), each from 1, is entry (k − 1) + nz·((j − 1) + ny·(i − 1)):
  // a query walks k innermost, so its cells along k lie side by side.
  // Each cell holds its faces by key, ascending: a query for one group
  // reads only that run (on fronts of many groups the others are most of a
  // cell), each group's faces in the order they were filed (ascending
  // numbers), group and number in one read.
  // `lowest` has bit a set when the cell is the lowest along axis a of those
  // the face is filed in: a query meets a face first in the cell that is, on
  // each axis, the face's lowest or the query's first, so it can pass over
  // the face's other cells without a record of the faces it met.
  std::vector<std::vector<Filed>> cells;
  // The cells filed into since the last refill (a cell may be listed more
  // than once): a refill empties these, not every cell of the box.
  std::vector<std::size_t> filled;
  // The faces' box when the grid was made (not enlarged).
  Vector3 min;
  Vector3 max;
  // The cell extent per axis.
  Vector3 cell_size;
  // nx, ny, nz, each at least 1.
  std::array<std::uint32_t, 3> counts{1, 1, 1};

  // Each group's filed faces in a list of their own, in ascending numbers,
  // with the range of cells each is filed in: a query for a group of fewer
  // faces than the cells it covers reads those faces instead of its cells
  // (thin walls leave many small groups, queried wide once their faces are
  // raised to high classes).
  struct Member {
    // The next and the previous face of the group's list (0: none).
    std::uint32_t next = 0;
    std::uint32_t previous = 0;
    std::array<std::uint32_t, 3> corners{};
    // The first and last cell along each axis.
    std::array<std::uint32_t, 3> lowest{};
    std::array<std::uint32_t, 3> highest{};
    bool listed = false;
  };
  struct GroupList {
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    std::uint32_t count = 0;
  };
  // Per face number − 1 and per group number.
  std::vector<Member> members;
  std::vector<GroupList> group_lists;
  // The groups given a list since the last refill.
  std::vector<std::uint32_t> listed_groups;
  // The greatest corner number less one of the faces filed since the last
  // refill (0 wraps to the greatest): a query checks it once instead of the
  // corners of every face it reads.
  std::uint32_t greatest_corner_index = 0;
  void note_corners(const std::array<std::uint32_t, 3>& corners) {
    greatest_corner_index = std::max({greatest_corner_index, corners[0] - 1, corners[1] - 1, corners[2] - 1});
  }
  // Scratch of a refiling: per cell, the refiling that last rewrote it; per
  // former face number, the entry its face takes.
  std::vector<std::uint32_t> refiled;
  std::uint32_t refiling = 0;
  std::vector<std::uint64_t> new_entries;
  // The faces filed under the group.
  std::uint32_t group_count(std::uint32_t group) const {
    return group < group_lists.size() ? group_lists[group].count : 0;
  }
  // Puts a face not listed yet into its group's list, before any greater
  // number (new faces go last).
  void list_face(std::uint32_t number, std::uint32_t group, const std::array<std::uint32_t, 3>& corners,
                 const std::array<std::uint32_t, 3>& lowest, const std::array<std::uint32_t, 3>& highest);
  // Takes a listed face out of its group's list.
  void unlist_face(std::uint32_t number, std::uint32_t group);

  // The 1-based range of cells along the axis that the box [lower, upper]
  // covers, clamped to the grid.
  std::pair<std::uint32_t, std::uint32_t> cell_range(int axis, const Vector3& lower, const Vector3& upper) const;
  // Cell counts about four mean face extents wide per axis.
  static std::array<std::uint32_t, 3> over(const std::array<double, 3>& extents,
                                           const std::array<double, 3>& mean_extents);
  // The entry number of the cell with 1-based coordinates (i, j, k).
  // Inline, as is group_start: the front pass asks for millions of cells;
  // the fault for a missing cell stays out of line.
  std::size_t cell_index(std::uint32_t i, std::uint32_t j, std::uint32_t k) const {
    const std::uint64_t index = (std::uint64_t{k} - 1) + std::uint64_t{counts[2]} * ((std::uint64_t{j} - 1) +
                                                                                     std::uint64_t{counts[1]} * (std::uint64_t{i} - 1));
    if (index >= cells.size()) missing_cell(index);
    return static_cast<std::size_t>(index);
  }
  // Face numbers must stay below this to fit an entry.
  static constexpr std::uint32_t kFaceNumberLimit = std::uint32_t{1} << 29;
  // The entry a face is filed under in a cell.
  static std::uint64_t entry(std::uint32_t number, std::uint32_t group, std::uint32_t lowest = 0) {
    return (std::uint64_t{group} << 32) | (std::uint64_t{number} << 3) | lowest;
  }
  // The face number of an entry.
  static std::uint32_t face_of(std::uint64_t entry) { return static_cast<std::uint32_t>(entry) >> 3; }
  // For a query whose cell range starts at (x0, y0, z0): bit a set where
  // cell (i, j, k) is the query's first along axis a.
  static std::uint32_t query_start(std::uint32_t i, std::uint32_t j, std::uint32_t k, std::uint32_t x0,
                                   std::uint32_t y0, std::uint32_t z0) {
    return (i == x0 ? 1U : 0U) | (j == y0 ? 2U : 0U) | (k == z0 ? 4U : 0U);
  }
  // Whether the query meets the entry's face first in the cell that holds
  // it, given the cell's query_start bits.
  static bool met_first(std::uint64_t entry, std::uint32_t start) { return ((entry | start) & 7) == 7; }
  // The greatest entry a group's face can have.
  static std::uint64_t group_last(std::uint32_t group) { return (std::uint64_t{group} << 32) | ~std::uint32_t{0}; }
  // Per cell, where the last query's group run started: consecutive base
  // faces mostly query the same group in the same cells, and an entry
  // inserted or removed elsewhere in the cell rarely moves that place.
  // Only a hint, tested before use.
  std::vector<std::uint32_t> hints;
  // The first entry of the group's run in a cell, or the cell's end: the
  // cell's hint when the entries on both sides of it bound the run's start
  // (the start is the one place where they do), else a search. Halved to
  // without branches: a binary search's branches mispredict about every
  // other step, and its loads miss the cache. The run ends at the first
  // entry above group_last.
  const Filed* group_start(std::size_t index, std::uint32_t group) {
    const std::vector<Filed>& cell = cells[index];
    const std::uint64_t key = std::uint64_t{group} << 32;
    const Filed* first = cell.data();
    const std::size_t n = cell.size();
    std::uint32_t& hint = hints[index];
    if (hint <= n && (hint == 0 || first[hint - 1].key < key) && (hint == n || first[hint].key >= key)) {
      return first + hint;
    }
    first = search_group(cell, key);
    hint = static_cast<std::uint32_t>(first - cell.data());
    return first;
  }
  // The same without the hint.
  static const Filed* search_group(const std::vector<Filed>& cell, std::uint64_t key) {
    const Filed* first = cell.data();
    if (cell.empty()) return first;
    for (std::size_t count = cell.size(); count > 1;) {
      const std::size_t half = count / 2;
      // A mask, not a choice: a choice is compiled into a branch.
      first += half & (std::size_t{0} - static_cast<std::size_t>(first[half - 1].key < key));
      count -= half;
    }
    return first + (first->key < key ? 1 : 0);
  }
  // The entries of one group's faces in a cell, in the order they were filed.
  std::span<const Filed> group_faces(std::size_t index, std::uint32_t group) const {
    const Filed* const first = search_group(cells[index], std::uint64_t{group} << 32);
    const Filed* const end = cells[index].data() + cells[index].size();
    const Filed* last = first;
    while (last != end && last->key <= group_last(group)) ++last;
    return {first, last};
  }

 private:
  [[noreturn]] static void missing_cell(std::uint64_t index);
};

// The grid of a front.
struct GeometricSearch {
  std::optional<Grid> grid;

  // Makes the grid over the faces the first time there are any; later calls
  // empty the cells and refile every face without changing the grid's box.
  // The faces' corner boxes are read from `boxes` when given (one per face,
  // the same boxes), else from the corners.
  void create(std::span<const advancing_front::FrontPoint> points, std::span<const advancing_front::FrontFace> faces,
              std::span<const advancing_front::FaceExtent> boxes = {});
  // Files the faces again under new numbers and groups, as create would
  // file them, once the front has dropped its deleted faces (face f is now
  // face renumbered[f − 1], 0 for one dropped) and regrouped them (`faces`
  // are the new records). A live face's box and so its cells stay: each
  // entry is rewritten in place, instead of every face filed anew.
  void refile(std::span<const std::uint32_t> renumbered, std::span<const advancing_front::FrontFace> faces);
  // Files a face under its number and group in every cell its box covers
  // (nothing without a grid).
  void add_face(std::span<const advancing_front::FrontPoint> points, const std::array<std::uint32_t, 3>& corners,
                std::uint32_t number, std::uint32_t group);
  // The same with the face's corner box given.
  void add_face(const Vector3& lower, const Vector3& upper, const std::array<std::uint32_t, 3>& corners,
                std::uint32_t number, std::uint32_t group);
  // Takes a face filed by add_face out of its cells again (its corner box,
  // given, has not changed since), so that queries never meet deleted faces.
  void remove_face(const Vector3& lower, const Vector3& upper, std::uint32_t number, std::uint32_t group);
};

}  // namespace vossic::tools::tetrahedralize::geometric_search

namespace vossic::tools::tetrahedralize {
using geometric_search::GeometricSearch;
using geometric_search::Filed;
using geometric_search::Grid;
}  // namespace vossic::tools::tetrahedralize
