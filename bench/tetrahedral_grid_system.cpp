/*
 * Assembles the linear system of one implicit time step for an elastic block, a cubic grid of
 * nodes whose cubes are split into tetrahedra. The mesh gives the node couplings, these fix the
 * matrix's sparsity pattern, and only then are stiffness and mass added into its blocks, because
 * assembly looks up blocks that must already exist. The unknowns are node velocities, with one 3
 * by 3 block row per node. Two helpers pick a grid size for a wanted row count and estimate the
 * memory traffic of a solver iteration.
 */
#include "tetrahedral_grid_system.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/math/matrix3.hpp"

namespace vossic::bench {

namespace {

// A soft rubber-like block stepped at 240 Hz.
constexpr double edge = 0.05;            // m, cube edge
constexpr double youngs_modulus = 1e6;   // Pa
constexpr double poisson_ratio = 0.3;
constexpr double density = 1000.0;       // kg/m³
constexpr double damping = 0.01;         // s, stiffness-proportional
constexpr double dt = 1.0 / 240.0;       // s
constexpr Vector3 gravity{0.0, -9.81, 0.0};

// The six tetrahedra of a unit cube around its diagonal from corner 0 to
// corner 7 (corner bits: x = 1, y = 2, z = 4); neighbouring cubes agree on
// their shared faces.
constexpr std::array<std::array<int, 4>, 6> cube_tetrahedra{{
    {0, 1, 3, 7}, {0, 1, 5, 7}, {0, 2, 3, 7}, {0, 2, 6, 7}, {0, 4, 5, 7}, {0, 4, 6, 7},
}};

}  // namespace

std::uint32_t nodes_per_side_for(std::size_t rows) {
  // Rounds to the nearest cube, so the real row count can differ from the request: 20000 gives 27
  // per side, which is 19683 rows. Rounding also keeps an exact cube from dropping by one through
  // floating-point error.
  return static_cast<std::uint32_t>(std::lround(std::cbrt(static_cast<double>(rows))));
}

TetrahedralGridSystem tetrahedral_grid_system(std::uint32_t n) {
  TetrahedralGridSystem system;
  system.nodes_per_side = n;
  const std::size_t nodes = std::size_t{n} * n * n;
  // x runs fastest, then y, then z. For n = 10, node (3, 2, 1) is 3 + 10 * (2 + 10) = 123, and
  // position takes 123 apart into the same 3, 2 and 1.
  auto node = [n](std::uint32_t i, std::uint32_t j, std::uint32_t k) { return i + n * (j + n * k); };
  auto position = [n](std::uint32_t index) {
    return Vector3{(index % n) * edge, ((index / n) % n) * edge, (index / (n * n)) * edge};
  };

  std::vector<std::array<std::uint32_t, 4>> tetrahedra;
  tetrahedra.reserve(std::size_t{n - 1} * (n - 1) * (n - 1) * 6);
  for (std::uint32_t k = 0; k + 1 < n; ++k) {
    for (std::uint32_t j = 0; j + 1 < n; ++j) {
      for (std::uint32_t i = 0; i + 1 < n; ++i) {
        for (const auto& corners : cube_tetrahedra) {
          std::array<std::uint32_t, 4> tetrahedron;
          for (int c = 0; c < 4; ++c) {
            const int bits = corners[c];
            // Corner 5 is binary 101, so it steps by one in x and z but not in y.
            tetrahedron[c] = node(i + (bits & 1), j + ((bits >> 1) & 1), k + ((bits >> 2) & 1));
          }
          tetrahedra.push_back(tetrahedron);
        }
      }
    }
  }
  system.tetrahedra = tetrahedra.size();

  // Rows: each node couples to every node it shares a tetrahedron with.
  std::vector<std::vector<std::uint32_t>> neighbours(nodes);
  for (const auto& t : tetrahedra) {
    for (int a = 0; a < 4; ++a) {
      for (int b = 0; b < 4; ++b) {
        if (a != b) neighbours[t[a]].push_back(t[b]);
      }
    }
  }
  // Nodes that share several tetrahedra were listed once for each, so duplicates go here; each
  // node must have one block per neighbour.
  for (auto& list : neighbours) {
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
  }
  solver::BlockSparseRowMatrix& matrix = system.matrix;
  matrix.row_offsets.reserve(nodes + 1);
  for (const auto& list : neighbours) matrix.push_row(list);
  neighbours = {};

  // Lamé parameters, about 3.85e5 and 5.77e5 Pa here. The ratio must stay below 0.5, where
  // lambda's divisor reaches zero.
  const double mu = youngs_modulus / (2.0 * poisson_ratio + 2.0);
  const double lambda = poisson_ratio * youngs_modulus / ((1.0 + poisson_ratio) * (1.0 - 2.0 * poisson_ratio));
  // Solving for the velocity at the end of the step scales stiffness by dt² for the elastic force
  // and by damping * dt for the damping, together about 5.9e-5 s².
  const double kappa = damping * dt + dt * dt;
  std::vector<double> masses(nodes, 0.0);
  for (const auto& t : tetrahedra) {
    const Vector3 x0 = position(t[0]);
    const Matrix3 edges = Matrix3::from_rows(position(t[1]) - x0, position(t[2]) - x0, position(t[3]) - x0);
    // The six tetrahedra differ in orientation, so the determinant's sign varies: {0, 1, 3, 7} is
    // positive and {0, 1, 5, 7} negative.
    const double volume = std::abs(edges.determinant()) / 6.0;
    // Shape-function gradients: rows of the inverse transpose of the edges.
    const Matrix3 inverse = *edges.inverse();
    std::array<Vector3, 4> gradients;
    for (int c = 1; c < 4; ++c) gradients[c] = inverse.column(c - 1);
    // Shape functions sum to one, so their gradients sum to zero and moving the whole block causes
    // no elastic force.
    gradients[0] = -(gradients[1] + gradients[2] + gradients[3]);
    for (int a = 0; a < 4; ++a) {
      // Each corner carries a quarter of the tetrahedron's mass, which keeps the mass matrix
      // diagonal.
      masses[t[a]] += density * volume / 4.0;
      for (int b = 0; b < 4; ++b) {
        const Vector3& ga = gradients[a];
        const Vector3& gb = gradients[b];
        // Linear isotropic elasticity with constant gradients. Swapping a and b gives the
        // transposed block, so the whole matrix stays symmetric.
        const Matrix3 stiffness = (Matrix3::outer(ga, gb) * lambda + Matrix3::outer(gb, ga) * mu +
                                   Matrix3::identity() * (mu * ga.dot(gb))) *
                                  volume;
        matrix.blocks[*matrix.block_position(t[a], t[b])] += stiffness * kappa;
      }
    }
  }

  system.right_hand_side.resize(nodes);
  system.start.resize(nodes);
  for (std::uint32_t i = 0; i < nodes; ++i) {
    // Relies on each row storing its diagonal block first.
    matrix.blocks[matrix.row_offsets[i]] += Matrix3::identity() * masses[i];
    // A block that swings about its centre, falling.
    const Vector3 p = position(i);
    const Vector3 velocity{-(p.y - 0.5 * n * edge), p.x - 0.5 * n * edge, 0.1 * std::sin(p.z * 40.0)};
    system.start[i] = velocity;
    // Momentum plus gravity's impulse over the step. There is no elastic term because the nodes
    // sit at their rest positions.
    system.right_hand_side[i] = velocity * masses[i] + gravity * (dt * masses[i]);
  }
  return system;
}

double bytes_per_iteration(const solver::BlockSparseRowMatrix& matrix) {
  const double rows = static_cast<double>(matrix.row_count());
  const double blocks = static_cast<double>(matrix.blocks.size());
  const double vector = 3 * sizeof(double);
  // Counts p once per row although many blocks read it. Apart from the blocks, the three sums come
  // to 52 + 192 + 72 = 316 bytes per row.
  const double product = blocks * (sizeof(Matrix3) + sizeof(std::uint32_t)) +
                         rows * (sizeof(std::uint32_t) + 2 * vector);  // offsets, p once, q
  const double update = rows * 8 * vector;                              // x, r, q, D read; x, r, q written
  const double direction = rows * 3 * vector;                           // p, z read; p written
  return product + update + direction;
}

}  // namespace vossic::bench
