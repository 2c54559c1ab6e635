#include <algorithm>
#include <cmath>
#include <optional>

#include "core/engine/engine.hpp"
#include "core/engine/independent_systems.hpp"
#include "core/engine/surface_entries.hpp"
#include "core/error/internal_fault.hpp"
#include "core/fracture/separation_tensor.hpp"
#include "core/parallel/for_each_chunk.hpp"
#include "core/parallel/worker_queue.hpp"

namespace vossic::engine {

namespace {

// Below this many tetrahedra a system's element and node updates stay on the
// calling thread: starting the workers would cost more than they save.
constexpr std::size_t kParallelTetrahedra = 4096;
// Items one worker takes at a time.
constexpr std::size_t kTetrahedraPerChunk = 512;
constexpr std::size_t kNodesPerChunk = 512;
// Systems one worker prepares or finishes at a time: most are a few islands.
constexpr std::size_t kSystemsPerChunk = 16;

bool is_finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Whether applying the solution leaves every velocity and position of the
// system finite. A finite force or gravity far beyond anything physical (1e100
// on a rubber box) overflows the solve's products; applied, its infinities and
// NaN would spread through contacts to every body they touch and no later
// step could undo them.
bool moves_finitely(const System& system, const Solution& solution, const node::Nodes& nodes, double dt32) {
  for (std::size_t k = 0; k < system.nodes.size(); ++k) {
    const std::size_t i = system.nodes[k].as_size();
    Vector3 moved = nodes.positions[i] + solution.velocities[k] * dt32;
    if (nodes.flags[i] & node::CORRECTION_PENDING) moved += nodes.corrections[i] / nodes.correction_weights[i];
    if (!is_finite(solution.velocities[k]) || !is_finite(moved)) return false;
  }
  return true;
}

// The thread time of the system that took longest to solve and its rows.
// Systems solve side by side, so the stage's wall time is at least this: when
// it is close to it, one system sets the pace.
void record_longest_solve(profile::Profile& profile, std::span<const System> systems,
                          std::span<const std::optional<Solution>> solutions) {
  double longest = 0.0;
  std::size_t rows = 0;
  for (std::size_t i = 0; i < systems.size(); ++i) {
    if (!solutions[i]) continue;
    double seconds = 0.0;
    for (const profile::Stage& stage : solutions[i]->profile.stages) seconds += stage.seconds;
    if (seconds > longest) {
      longest = seconds;
      rows = systems[i].nodes.size();
    }
  }
  profile.add_time("solve work: longest system", longest);
  profile.add("longest solve rows", rows);
}

}  // namespace

System Engine::prepare_system(const island::contact_island::ContactIsland& item, parallel::WorkerPool* pool) {
  System system;
  system.islands = item.islands;
  system.contacts = item.contacts;
  for (const TetrahedronPair& key : item.foreign_contacts) {
    if (const collision::Contact* contact = contacts.active.find(key)) system.foreign_contacts.push_back(*contact);
  }
  for (std::size_t position : item.islands) {
    const island::Island& island = islands.islands[position];
    system.nodes.insert(system.nodes.end(), island.nodes.begin(), island.nodes.end());
    system.tetrahedra.insert(system.tetrahedra.end(), island.tetrahedra.begin(), island.tetrahedra.end());
    system.mass += island.mass;
  }
  // Each row and each element is set on its own: a large system spreads them
  // over the workers.
  if (system.tetrahedra.size() < kParallelTetrahedra) pool = nullptr;
  parallel::for_each_chunk(pool, system.nodes.size(), kNodesPerChunk, [&](std::size_t begin, std::size_t end) {
    for (std::size_t row = begin; row < end; ++row) {
      nodes.system_rows[system.nodes[row].as_size()] = static_cast<std::uint32_t>(row);
    }
  });
  parallel::for_each_chunk(pool, system.tetrahedra.size(), kTetrahedraPerChunk, [&](std::size_t begin, std::size_t end) {
    for (std::size_t k = begin; k < end; ++k) {
      element::Element& element = elements[system.tetrahedra[k].as_size()];
      if (materials[element.material.as_size()].plastic_creep != 0.0) {
        element.flags |= element::PLASTIC;
      } else {
        element.flags &= ~element::PLASTIC;
      }
    }
  });
  return system;
}

void Engine::solve(std::vector<island::contact_island::ContactIsland> items, double dt32, double sleep_threshold) {
  profile::StageClock clock(profile, {});
  items = island::contact_island::solve_queue(std::move(items), islands);

  parallel::WorkerPool& pool = worker_pool();
  // A system is built from its own islands and sets only its own nodes' rows
  // and elements' flags, so many small systems are prepared side by side; a
  // few systems are prepared one after another, each spreading its own rows
  // and elements over the workers.
  std::vector<System> systems(items.size());
  const bool side_by_side = items.size() > kSystemsPerChunk;
  parallel::for_each_chunk(side_by_side ? &pool : nullptr, items.size(), kSystemsPerChunk,
                           [&](std::size_t begin, std::size_t end) {
                             for (std::size_t k = begin; k < end; ++k) {
                               systems[k] = prepare_system(items[k], side_by_side ? nullptr : &pool);
                             }
                           });
  std::vector<ItemSize> sizes;
  sizes.reserve(items.size());
  for (const System& system : systems) {
    std::uint32_t iterations = 0;
    for (std::size_t position : system.islands) {
      iterations = std::max(iterations, islands.islands[position].solver_iterations);
    }
    const std::size_t contact_count = system.contacts.size() + system.foreign_contacts.size();
    sizes.push_back({system.nodes.size() + 2 * contact_count, system.nodes.size(), contact_count,
                     system.nodes.size() * iterations});
  }
  clock.lap("solve: systems prepared");
  const std::vector<bool> cooperative = cooperative_items(sizes, worker_count);
  // A system's new positions and elements are written right after its solve,
  // on the thread that solved it, when no other system reads them; otherwise
  // every system is solved before any is applied.
  const bool apply_early = worker_count >= 2 && systems_are_independent(systems, nodes, elements);
  // Whether system i is applied right after its solve. A queued system large
  // enough to spread its update over the workers is applied by all of them
  // after the queue instead: on the thread that solved it the update would
  // lengthen the solve beside the team that everyone waits for.
  const auto applied_early = [&](std::size_t i) {
    return apply_early && (cooperative[i] || systems[i].tetrahedra.size() < kParallelTetrahedra);
  };

  const SolveContext context{materials, nodes, elements, contacts, islands, gravity, dt32, profile != nullptr};
  std::vector<std::optional<Solution>> solutions(systems.size());
  std::vector<std::size_t> queued;
  for (std::size_t i = 0; i < systems.size(); ++i) {
    if (!cooperative[i]) queued.push_back(i);
  }
  const std::size_t runnable = pool.threads_for(SIZE_MAX);
  const std::size_t side_threads = std::min(queued.size(), runnable - team_threads(sizes, cooperative, runnable));
  // One scratch per thread that can run, never per requested worker: the
  // calling thread and the threads beside the team, or those that share the
  // queue with it once the team is done, whichever are more.
  const std::size_t threads = std::max(side_threads + 1, pool.threads_for(systems.size()));
  while (scratch.size() < threads) scratch.emplace_back();
  // The team solves the cooperative systems one after another, on the calling
  // thread with the helpers it can use; the threads it leaves idle take the
  // queued systems meanwhile, and all of them finish the queue.
  auto solve_cooperative = [&] {
    for (std::size_t i = 0; i < systems.size(); ++i) {
      if (!cooperative[i]) continue;
      solutions[i] = solve_system(context, systems[i], scratch.front(), &pool, &contact_spread_buffers);
      if (applied_early(i)) apply_motion(systems[i], *solutions[i], dt32, &pool);
    }
  };
  auto results = parallel::run_queue_beside(pool, std::span(scratch.data(), threads), queued.size(), side_threads,
                                            [&](solver::scratch_memory::ScratchMemory& memory, std::size_t k) {
                                              const System& system = systems[queued[k]];
                                              Solution solution = solve_system(context, system, memory, nullptr);
                                              if (applied_early(queued[k])) apply_motion(system, solution, dt32, nullptr);
                                              return solution;
                                            },
                                            solve_cooperative);
  for (std::size_t k = 0; k < queued.size(); ++k) solutions[queued[k]] = std::move(results[k]);
  clock.lap("solve: systems solved");
  if (profile != nullptr) record_longest_solve(*profile, systems, solutions);

  const std::vector<surface_entries::PassiveSurface> passive = surface_entries::passive_surfaces(colliders, islands);
  for (std::size_t i = 0; i < systems.size(); ++i) error::ensure(solutions[i].has_value(), "every item is solved once");
  // Once all are solved, systems whose motions touch only their own nodes
  // (pieces solved apart share contacts, not elements) are applied in any
  // order: the large ones first, each spreading its update over the
  // workers, then the rest and the stops of all side by side.
  if (apply_early || (worker_count >= 2 && motions_are_independent(systems, nodes, elements))) {
    const auto large = [&](std::size_t i) { return systems[i].tetrahedra.size() >= kParallelTetrahedra; };
    for (std::size_t i = 0; i < systems.size(); ++i) {
      if (!applied_early(i) && large(i)) apply_motion(systems[i], *solutions[i], dt32, &pool);
    }
    parallel::for_each_chunk(&pool, systems.size(), kSystemsPerChunk, [&](std::size_t begin, std::size_t end) {
      for (std::size_t i = begin; i < end; ++i) {
        if (!applied_early(i) && !large(i)) apply_motion(systems[i], *solutions[i], dt32, nullptr);
        surface_entries::stop_surface_entries(*this, systems[i], passive);
      }
    });
    for (std::size_t i = 0; i < systems.size(); ++i) finish_solution(systems[i], std::move(*solutions[i]), sleep_threshold);
  } else {
    for (std::size_t i = 0; i < systems.size(); ++i) {
      apply_motion(systems[i], *solutions[i], dt32, &pool);
      surface_entries::stop_surface_entries(*this, systems[i], passive);
      finish_solution(systems[i], std::move(*solutions[i]), sleep_threshold);
    }
  }
  clock.lap("solve: solutions applied");
  refit_solved_colliders(systems);
  clock.lap("solve: colliders refitted");
}

void Engine::refit_solved_colliders(std::span<const System> systems) {
  // An island marked changed gets a new collider at the next island update,
  // which drops the old one unseen, so only the others are refitted, each
  // touching its own collider only.
  std::vector<IslandId> unchanged;
  for (const System& system : systems) {
    for (std::size_t position : system.islands) {
      const island::Island& island = islands.islands[position];
      if (!island.changed) unchanged.push_back(island.id);
    }
  }
  colliders.refit(unchanged, nodes, substep_count + 1, worker_pool());
}

void Engine::update_element(TetrahedronIndex tetrahedron) {
  element::Element& element = elements[tetrahedron.as_size()];
  const Material& material = materials[element.material.as_size()];
  const element::Corners current = nodes.corner_positions(element.nodes);
  const element::Corners rest = nodes.corner_rest_positions(element.nodes);
  element.update_rotation(current);
  if (element.has(element::PLASTIC)) element.update_plastic_strain(element.strain(rest, current), material);
  if (element.has(element::BREAKABLE)) fracture::separation_tensor::update_stress(element, rest, current, material);
}

void Engine::apply_motion(const System& system, const Solution& solution, double dt32, parallel::WorkerPool* pool) {
  error::ensure(solution.velocities.size() == system.nodes.size(), "a solution has one velocity per system node");

  // Each node's move touches only that node, each element's update only that
  // element, and each node's refresh only that node: a large system spreads
  // them over the workers.
  if (system.tetrahedra.size() < kParallelTetrahedra) pool = nullptr;
  const bool finite = moves_finitely(system, solution, nodes, dt32);
  parallel::for_each_chunk(pool, system.nodes.size(), kNodesPerChunk, [&](std::size_t begin, std::size_t end) {
    for (std::size_t k = begin; k < end; ++k) {
      const std::size_t i = system.nodes[k].as_size();
      nodes.velocities[i] = finite ? solution.velocities[k] : Vector3{};
      nodes.previous_positions[i] = nodes.positions[i];
      nodes.positions[i] += nodes.velocities[i] * dt32;
      if (nodes.flags[i] & node::CORRECTION_PENDING) {
        if (finite) nodes.positions[i] += nodes.corrections[i] / nodes.correction_weights[i];
        nodes.corrections[i] = Vector3{};
        nodes.correction_weights[i] = 0.0;
        nodes.flags[i] &= ~node::CORRECTION_PENDING;
      }
      nodes.forces[i] = Vector3{};
      nodes.system_rows[i].reset();
    }
  });
  parallel::for_each_chunk(pool, system.tetrahedra.size(), kTetrahedraPerChunk,
                           [&](std::size_t begin, std::size_t end) {
                             for (std::size_t k = begin; k < end; ++k) update_element(system.tetrahedra[k]);
                           });
  parallel::for_each_chunk(pool, system.nodes.size(), kNodesPerChunk, [&](std::size_t begin, std::size_t end) {
    for (std::size_t k = begin; k < end; ++k) fracture::Fracture::refresh_solved_node(system.nodes[k], nodes, elements);
  });
}

void Engine::finish_solution(const System& system, Solution solution, double sleep_threshold) {
  systems_solved += 1;
  solver_iterations += solution.iterations;
  if (profile != nullptr) {
    profile->merge(solution.profile);
    profile->add("solves", 1);
    profile->add("solve rows", system.nodes.size());
    profile->add("solve blocks", solution.matrix_blocks);
    profile->add("solve contacts", system.contacts.size() + system.foreign_contacts.size());
    profile->add("cg iterations", solution.iterations);
  }
  for (std::size_t position : system.islands) islands.islands[position].solver_iterations = solution.iterations;

  for (std::size_t position : system.islands) islands.update_sleep(position, nodes, sleep_threshold);

  // The candidate queue changes in node order, as it would on one thread.
  for (NodeIndex node : system.nodes) fracture.queue_solved_node(node, nodes);
}

}  // namespace vossic::engine
