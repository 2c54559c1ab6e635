#include "core/engine/substep.hpp"
#include "core/engine/system.hpp"
#include "core/response/contact_blocks.hpp"
#include "core/response/support.hpp"
#include "core/solver/assembly.hpp"
#include "core/solver/preconditioned_conjugate_gradient.hpp"

namespace vossic::engine {

namespace {

// The fewest rows per island, on average, of a system given a coarse level.
constexpr std::size_t kLeastMeanIslandRowsForCoarseLevel = 64;

}  // namespace

Solution solve_system(const SolveContext& context, const System& system, solver::ScratchMemory& scratch,
                      parallel::WorkerPool* pool, response::contact_terms_in_parts::Buffers* spread_buffers) {
  Solution solution;
  // Thread time: systems solve side by side, so these overlap in wall time.
  profile::StageClock clock(context.profiled ? &solution.profile : nullptr, {});
  // The system's contacts are updated where they are: no other system holds
  // any of its keys, and the map's shape does not change while systems solve.
  // The foreign ones are updated in copies of this solve's own.
  std::vector<collision::Contact*> contacts =
      response::contact_blocks::held_contacts(system.contacts, context.contacts, pool);
  const std::size_t owned = contacts.size();
  std::vector<collision::Contact> foreign = system.foreign_contacts;
  for (collision::Contact& contact : foreign) contacts.push_back(&contact);
  const std::span<collision::Contact* const> all(contacts);
  const std::span<collision::Contact* const> own = all.first(owned);

  // A foreign contact couples no two nodes of this system.
  const response::SystemRows rows{context.nodes, system.nodes};
  const std::vector<response::contact_blocks::Block> extra_blocks =
      response::contact_blocks::extra_blocks(own, rows, context.elements, pool);
  const response::ResponseContext response{context.nodes, context.elements, context.materials,
                                           context.islands, system.mass,      context.dt32,
                                           context.gravity, system.nodes};
  const double resting_damping =
      response::support::resting_damping(all, context.nodes, system.nodes, kRestingSpeed / 2);
  const std::vector<std::uint8_t> floored_rows =
      resting_damping > 0.0 ? response::support::loaded_rows(all, response) : std::vector<std::uint8_t>{};
  const solver::assembly::AssemblyInputs inputs{
      system.nodes, system.tetrahedra, context.nodes,   context.elements, context.materials, extra_blocks,
      context.dt32, context.gravity,   resting_damping, floored_rows};
  solver::assembly::assemble(inputs, scratch, pool);
  clock.lap("solve work: assembly");
  response::contact_blocks::add_contact_terms(all, response, scratch, pool, spread_buffers);
  clock.lap("solve work: contact terms");

  // Aggregates within bodies of many nodes move as those bodies' smooth
  // motions do; in a system of many small bodies pressed together (a pile of
  // boxes) they would straddle bodies that move apart, and the diagonal alone
  // solves each small body in a few iterations anyway.
  if (system.nodes.size() >= kLeastMeanIslandRowsForCoarseLevel * system.islands.size()) {
    solver::coarse_level::build(scratch.matrix, scratch.coarse, pool);
  } else {
    scratch.coarse.count = 0;
  }
  clock.lap("solve work: coarse level");
  scratch.solution.clear();
  for (NodeIndex node : system.nodes) scratch.solution.push_back(context.nodes.velocities[node.as_size()]);
  const auto report = solver::preconditioned_conjugate_gradient::preconditioned_conjugate_gradient(
      scratch.matrix, scratch.right_hand_side, scratch.solution, scratch, pool, &scratch.coarse);
  clock.lap("solve work: conjugate gradient");

  response::support::update_supports(own, response, scratch.solution, pool);
  clock.lap("solve work: supports");
  solution.velocities = scratch.solution;
  solution.relative_residual = report.relative_residual;
  solution.iterations = report.iterations;
  solution.matrix_blocks = scratch.matrix.blocks.size();
  return solution;
}

}  // namespace vossic::engine
