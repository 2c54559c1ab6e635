// Peer comparison: the block scene simulated by Bullet's implicit deformable
// FEM (btDeformableMultiBodyDynamicsWorld), so that the suite can set the
// engine's time per substep against a widely used open-source solver. Bullet
// sees exactly the mesh the engine gets (the same box mesher), the same
// material values (read from the library's preset through the public
// interface), the same gravity and the same substep length.

#include <benchmark/benchmark.h>

// Bullet's tetrahedron scratch records copy matrices that are not set yet
// when their arrays grow; GCC warns about it inside Bullet's headers.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <btBulletDynamicsCommon.h>
#include <BulletSoftBody/btDeformableBodySolver.h>
#include <BulletSoftBody/btDeformableGravityForce.h>
#include <BulletSoftBody/btDeformableLinearElasticityForce.h>
#include <BulletSoftBody/btDeformableMultiBodyConstraintSolver.h>
#include <BulletSoftBody/btDeformableMultiBodyDynamicsWorld.h>
#include <BulletSoftBody/btSoftBody.h>
#include <BulletSoftBody/btSoftBodyHelpers.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>

#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

#include "scenes/block_parameters.hpp"
#include "scenes/box_mesh.hpp"
#include "vossic.h"

namespace {

namespace block = vossic::bench::block;

// Bullet's conjugate gradient stops at this many iterations per solve
// (Bullet's own default, set explicitly so that the figure is stated here;
// its stopping test is Bullet's default too: r·z below 1.19e-7 times the
// first r·z, capped at 1).
constexpr int conjugate_gradient_iteration_cap = 300;
// Iterations of Bullet's constraint solve for the contacts
// (btContactSolverInfo's default; 100 changes the time by about 1 %).
constexpr int contact_iterations = 10;
// The block's underside starts this far above the floor, as in the suite's
// block scene.
constexpr double start_gap = 0.01;  // m
// Nodes closer than this to the floor are in contact: the block starts
// resting on the floor.
constexpr double collision_margin = 0.01;  // m
// Substeps run untimed before timing so that the block rests on the floor.
constexpr int settling_substeps = 60;
// Substeps timed per benchmark run.
constexpr int timed_substeps = 40;

// The solver with access to the settings Bullet keeps protected.
class BlockSolver : public btDeformableBodySolver {
 public:
  void set_conjugate_gradient_iteration_cap(int cap) { m_cg.m_maxIterations = cap; }
  int newton_iterations() const { return m_maxNewtonIterations; }
};

// Bullet's linear elasticity force, counting the products with its stiffness
// matrix: the conjugate gradient takes one per iteration and one for its
// start residual, which gives the iteration count without touching Bullet.
class CountingElasticityForce : public btDeformableLinearElasticityForce {
 public:
  void addScaledElasticForceDifferential(btScalar scale, const TVStack& dx, TVStack& df) override {
    ++products;
    btDeformableLinearElasticityForce::addScaledElasticForceDifferential(scale, dx, df);
  }
  std::int64_t products = 0;
};

// Where the block's nodes are and how fast they move.
struct BlockShape {
  double lowest = 0.0;    // m, the smallest node height
  double highest = 0.0;   // m, the largest node height
  double top_mean = 0.0;  // m, mean height of the top layer of nodes
  double fastest = 0.0;   // m/s, the largest node speed
  bool finite = true;
};

// The suite's block on a static floor (a box whose top is at y = 0) in a
// deformable world; owns every Bullet object it creates.
class BulletBlockScene {
 public:
  BulletBlockScene() {
    VossicMaterialParameters material{};
    VossicMaterialParameters floor_material{};
    if (vossic_material_preset_find(block::material_preset, &material) != 0 ||
        vossic_material_preset_find("steel", &floor_material) != 0)
      throw std::runtime_error("a material preset of the block scene is missing");
    youngs_modulus = material.youngs_modulus;
    poisson_ratio = material.poisson_ratio;
    density = material.density;
    // The library's contacts use the smaller friction of the two materials
    // (the floor is steel); Bullet multiplies the body's and the floor's.
    friction = std::min(material.friction, floor_material.friction);

    configuration_ = std::make_unique<btSoftBodyRigidBodyCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(configuration_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<BlockSolver>();
    constraint_solver_ = std::make_unique<btDeformableMultiBodyConstraintSolver>();
    constraint_solver_->setDeformableSolver(solver_.get());
    world_ = std::make_unique<btDeformableMultiBodyDynamicsWorld>(
        dispatcher_.get(), broadphase_.get(), constraint_solver_.get(), configuration_.get(), solver_.get());
    const btVector3 gravity(0, btScalar(-9.81), 0);
    world_->setGravity(gravity);
    world_->getWorldInfo().m_gravity = gravity;
    world_->getWorldInfo().m_sparsesdf.setDefaultVoxelsz(0.25);
    world_->getWorldInfo().m_sparsesdf.Reset();
    world_->getSolverInfo().m_numIterations = contact_iterations;
    // Backward Euler, one linearised (Newton) solve per substep, contacts
    // as projections inside the conjugate gradient: Bullet's volumetric
    // setup (without projection its implicit path leaves the nodes still).
    world_->setImplicit(true);
    world_->setLineSearch(false);
    world_->setUseProjection(true);
    solver_->set_conjugate_gradient_iteration_cap(conjugate_gradient_iteration_cap);

    add_floor();
    add_block();
    world_->addForce(body_, gravity_force_.get());
    world_->addForce(body_, elasticity_.get());
  }

  BulletBlockScene(const BulletBlockScene&) = delete;
  BulletBlockScene& operator=(const BulletBlockScene&) = delete;

  ~BulletBlockScene() {
    world_->removeSoftBody(body_);
    delete body_;
    if (floor_) world_->removeRigidBody(floor_.get());
  }

  // One substep of the block scene's length.
  void substep() { world_->stepSimulation(btScalar(block::substep_length), 0); }

  BlockShape shape() const {
    BlockShape shape;
    shape.lowest = 1e30;
    shape.highest = -1e30;
    double top_sum = 0.0;
    for (int i = 0; i < body_->m_nodes.size(); ++i) {
      const btSoftBody::Node& node = body_->m_nodes[i];
      const double y = node.m_x.y();
      shape.finite = shape.finite && std::isfinite(y) && std::isfinite(node.m_v.length());
      shape.lowest = std::min(shape.lowest, y);
      shape.highest = std::max(shape.highest, y);
      shape.fastest = std::max(shape.fastest, static_cast<double>(node.m_v.length()));
    }
    for (const int i : top_layer_nodes_) top_sum += body_->m_nodes[i].m_x.y();
    if (!top_layer_nodes_.empty()) shape.top_mean = top_sum / static_cast<double>(top_layer_nodes_.size());
    return shape;
  }

  int node_count() const { return body_->m_nodes.size(); }
  int tetrahedron_count() const { return body_->m_tetras.size(); }
  std::int64_t stiffness_products() const { return elasticity_->products; }
  const BlockSolver& solver() const { return *solver_; }

  double youngs_modulus = 0.0;
  double poisson_ratio = 0.0;
  double density = 0.0;
  double friction = 0.0;

 private:
  void add_floor() {
    // A 10 m × 1 m × 10 m box under the block's centre, its top at y = 0.
    floor_shape_ = std::make_unique<btBoxShape>(btVector3(5, 0.5, 5));
    btTransform at;
    at.setIdentity();
    at.setOrigin(btVector3(btScalar(0.5 * block::cells_x * block::cell), -0.5,
                           btScalar(0.5 * block::cells_z * block::cell)));
    floor_motion_ = std::make_unique<btDefaultMotionState>(at);
    btRigidBody::btRigidBodyConstructionInfo info(0, floor_motion_.get(), floor_shape_.get());
    floor_ = std::make_unique<btRigidBody>(info);
    floor_->setFriction(1);  // the block's kDF carries the friction
    world_->addRigidBody(floor_.get());
  }

  void add_block() {
    // Where the suite's block scene puts it; nodes numbered x fastest, then
    // y, then z by the box mesher.
    const vossic::bench::BoxMesh mesh =
        vossic::bench::box_mesh({0.0, start_gap, 0.0}, block::cell, block::cells_x, block::cells_y, block::cells_z);
    btAlignedObjectArray<btVector3> positions;
    positions.resize(static_cast<int>(mesh.positions.size()));
    for (std::size_t i = 0; i < mesh.positions.size(); ++i)
      positions[static_cast<int>(i)] = btVector3(btScalar(mesh.positions[i].x), btScalar(mesh.positions[i].y),
                                                 btScalar(mesh.positions[i].z));
    body_ = new btSoftBody(&world_->getWorldInfo(), positions.size(), &positions[0], nullptr);

    // Lumped masses: each node gets a quarter of the mass of every
    // tetrahedron it belongs to. Bullet's tetrahedra want a positive
    // orientation, the mesher gives negative ones: two nodes swap.
    std::vector<double> masses(mesh.positions.size(), 0.0);
    for (const auto& t : mesh.tetrahedra) {
      body_->appendTetra(static_cast<int>(t[0]), static_cast<int>(t[1]), static_cast<int>(t[3]),
                         static_cast<int>(t[2]));
      const VossicVector3 a = mesh.positions[t[0]], b = mesh.positions[t[1]], c = mesh.positions[t[2]],
                          d = mesh.positions[t[3]];
      const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
      const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
      const double wx = d.x - a.x, wy = d.y - a.y, wz = d.z - a.z;
      const double volume =
          std::fabs(ux * (vy * wz - vz * wy) + uy * (vz * wx - vx * wz) + uz * (vx * wy - vy * wx)) / 6.0;
      for (const std::uint32_t node : t) masses[node] += 0.25 * density * volume;
    }
    // The tetrahedra's edges as links, each once: Bullet builds its node
    // tree along them (without links that build takes minutes here).
    std::set<std::pair<std::uint32_t, std::uint32_t>> edges;
    for (const auto& t : mesh.tetrahedra)
      for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b) edges.insert(std::minmax(t[a], t[b]));
    for (const auto& [a, b] : edges) body_->appendLink(static_cast<int>(a), static_cast<int>(b), nullptr, false);
    for (std::size_t i = 0; i < masses.size(); ++i) body_->setMass(static_cast<int>(i), btScalar(masses[i]));
    // The top face: nodes with j = cells_y (x fastest, then y, then z).
    for (int k = 0; k <= block::cells_z; ++k)
      for (int i = 0; i <= block::cells_x; ++i)
        top_layer_nodes_.push_back(i + (block::cells_x + 1) * (block::cells_y + (block::cells_y + 1) * k));

    body_->initializeDmInverse();
    body_->m_tetraScratches.resize(body_->m_tetras.size());
    body_->m_tetraScratchesTn.resize(body_->m_tetras.size());
    btSoftBodyHelpers::generateBoundaryFaces(body_);
    body_->getCollisionShape()->setMargin(btScalar(collision_margin));
    body_->m_cfg.kKHR = 1;  // contact hardness against kinematic bodies
    body_->m_cfg.kCHR = 1;  // contact hardness against rigid bodies
    body_->m_cfg.kDF = btScalar(friction);
    body_->m_cfg.collisions = btSoftBody::fCollision::SDF_RD | btSoftBody::fCollision::SDF_RDN;
    body_->setSelfCollision(false);
    // Timed awake: no sleeping.
    body_->m_sleepingThreshold = 0;
    body_->setActivationState(DISABLE_DEACTIVATION);
    world_->addSoftBody(body_);

    gravity_force_ = std::make_unique<btDeformableGravityForce>(world_->getWorldInfo().m_gravity);
    elasticity_ = std::make_unique<CountingElasticityForce>();
    elasticity_->setYoungsModulus(btScalar(youngs_modulus));
    elasticity_->setPoissonRatio(btScalar(poisson_ratio));
    // The preset has no viscous damping.
    elasticity_->setDamping(0, 0);
  }

  std::unique_ptr<btSoftBodyRigidBodyCollisionConfiguration> configuration_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<BlockSolver> solver_;
  std::unique_ptr<btDeformableMultiBodyConstraintSolver> constraint_solver_;
  std::unique_ptr<btDeformableMultiBodyDynamicsWorld> world_;
  std::unique_ptr<btBoxShape> floor_shape_;
  std::unique_ptr<btDefaultMotionState> floor_motion_;
  std::unique_ptr<btRigidBody> floor_;
  std::unique_ptr<btDeformableGravityForce> gravity_force_;
  std::unique_ptr<CountingElasticityForce> elasticity_;
  btSoftBody* body_ = nullptr;
  std::vector<int> top_layer_nodes_;
};

// Threads of this process (Bullet's deformable solver runs on the calling
// thread; this counter shows it).
int thread_count() {
  int count = 0;
  if (DIR* tasks = opendir("/proc/self/task")) {
    while (const dirent* entry = readdir(tasks))
      if (entry->d_name[0] != '.') ++count;
    closedir(tasks);
  }
  return count;
}

void BM_BulletDeformableBlock(benchmark::State& state) {
  BulletBlockScene scene;
  for (int i = 0; i < settling_substeps; ++i) scene.substep();
  const BlockShape settled = scene.shape();
  // The block must rest on the floor: finite, not sunk through it, not
  // collapsed and not flying.
  const double height = block::cells_y * block::cell;
  if (!settled.finite || settled.lowest < -block::cell || settled.highest < 0.5 * height ||
      settled.highest > 2.0 * height) {
    state.SkipWithError("Bullet's block did not come to rest on the floor");
    return;
  }

  const std::int64_t products_before = scene.stiffness_products();
  double seconds = 0.0;
  std::int64_t substeps = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    scene.substep();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++substeps;
  }
  const BlockShape rested = scene.shape();
  // One solve per substep (one Newton iteration), each with one product
  // for its start residual besides one per iteration.
  const std::int64_t solves = substeps * scene.solver().newton_iterations();
  const std::int64_t iterations = scene.stiffness_products() - products_before - solves;

  state.counters["s_per_substep"] = seconds / static_cast<double>(substeps);
  state.counters["tet_substeps_per_s"] =
      static_cast<double>(scene.tetrahedron_count()) * static_cast<double>(substeps) / seconds;
  state.counters["cg_iterations_per_substep"] = static_cast<double>(iterations) / static_cast<double>(substeps);
  state.counters["nodes"] = scene.node_count();
  state.counters["tetrahedra"] = scene.tetrahedron_count();
  state.counters["lowest_node_m"] = rested.lowest;
  state.counters["top_mean_m"] = rested.top_mean;
  state.counters["fastest_node_m_per_s"] = rested.fastest;
  state.counters["threads"] = thread_count();
  char label[128];
  std::snprintf(label, sizeof label, "E=%g nu=%g rho=%g friction=%g newton=%d", scene.youngs_modulus,
                scene.poisson_ratio, scene.density, scene.friction, scene.solver().newton_iterations());
  state.SetLabel(label);
}

BENCHMARK(BM_BulletDeformableBlock)
    ->Iterations(timed_substeps)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
