#include "core/collision/colliders.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <set>
#include <utility>

#include "core/collision/continuous_collision.hpp"
#include "core/collision/pair_lists.hpp"
#include "core/collision/self_collision.hpp"
#include "core/collision/sweep_and_prune.hpp"
#include "core/error/internal_fault.hpp"
#include "core/parallel/for_each_chunk.hpp"
#include "core/parallel/worker_queue.hpp"

namespace vossic::collision::colliders {

namespace {

using sweep_and_prune::QuantizedAxisAlignedBoundingBox;

// The pair jobs need no buffers of their own; the queue still wants one state
// per thread it may run.
struct NoState {};

// New geometry from the nodes' current positions, and a tree to match.
void refresh(Collider& collider, const Nodes& nodes, parallel::WorkerPool* pool = nullptr) {
  collider.update_geometry(nodes);
  collider.refit_trees(pool);
}

using axis_aligned_bounding_box_tree::AxisAlignedBoundingBoxTree;
using axis_aligned_bounding_box_tree::NodePair;
using axis_aligned_bounding_box_tree::TriangleMesh;
using axis_aligned_bounding_box_tree::TrianglePair;

// Splitting costs the threads that run the parts. A block of 20,736
// tetrahedra on a slab (about 57,000 tree nodes per pair) descends in about
// 2 ms on one thread; at the same rate a pair below this many nodes together
// takes little more than starting those threads, so it stays one job.
constexpr std::size_t kSplitTreeNodes = 4096;

// The trees a collider pair's descent runs over: both group trees when both
// colliders have one, else both triangle trees; none without trees.
struct DescentTrees {
  const AxisAlignedBoundingBoxTree* tree = nullptr;
  TriangleMesh mesh;
  const AxisAlignedBoundingBoxTree* other_tree = nullptr;
  TriangleMesh other_mesh;
};

std::optional<DescentTrees> descent_trees(const Collider& collider, const Collider& other) {
  if (collider.group_tree && other.group_tree) {
    return DescentTrees{&*collider.group_tree, collider.grouped_mesh(), &*other.group_tree, other.grouped_mesh()};
  }
  if (collider.tree && other.tree) return DescentTrees{&*collider.tree, collider.mesh(), &*other.tree, other.mesh()};
  return std::nullopt;
}

// The tetrahedron pairs behind crossing triangles, in the triangles' order.
std::vector<TetrahedronPair> tetrahedron_pairs_of(const Collider& collider, const Collider& other,
                                                  const std::vector<TrianglePair>& triangles) {
  std::vector<TetrahedronPair> pairs;
  for (const auto& [triangle, other_triangle] : triangles) {
    for (const TetrahedronPair& pair : collider.tetrahedron_pairs(triangle, other, other_triangle)) pairs.push_back(pair);
  }
  return pairs;
}

// One tree descent on the worker queue: a collider pair's whole descent, or
// the part of it below one node pair.
struct DescentJob {
  const Collider* collider = nullptr;
  const Collider* other = nullptr;
  std::optional<NodePair> start;  // none: the whole descent
};

std::vector<TetrahedronPair> run_descent(const DescentJob& job) {
  if (!job.start) return midphase_pairs(*job.collider, *job.other);
  const std::optional<DescentTrees> trees = descent_trees(*job.collider, *job.other);
  error::ensure(trees.has_value(), "a split descent has trees");
  return tetrahedron_pairs_of(*job.collider, *job.other,
                              trees->tree->collide_from(*job.start, trees->mesh, *trees->other_tree, trees->other_mesh));
}

// A descent's pairs sorted and without repeats, on the job's own thread:
// most repeats lie within one collider pair (neighbouring triangles share
// tetrahedra), so the report's final sort on the calling thread gets a far
// shorter list.
std::vector<TetrahedronPair> sorted_descent(const DescentJob& job) {
  std::vector<TetrahedronPair> pairs = run_descent(job);
  pair_lists::sort_and_drop_repeats(pairs);
  return pairs;
}

// The descent jobs of the collider pairs, in pair order. When the pass has
// fewer jobs than workers (`other_jobs` counts the ones besides these), a
// large pair's descent becomes its frontier's parts, one job each in descent
// order; their results, concatenated in job order, are the pair's own.
std::vector<DescentJob> descent_jobs(std::span<const std::pair<const Collider*, const Collider*>> pairs,
                                     std::size_t other_jobs, std::size_t workers) {
  std::vector<DescentJob> jobs;
  const bool spare_workers = workers >= 2 && pairs.size() + other_jobs < workers;
  for (const auto& [collider, other] : pairs) {
    const std::optional<DescentTrees> trees = descent_trees(*collider, *other);
    if (spare_workers && trees && trees->tree->nodes().size() + trees->other_tree->nodes().size() >= kSplitTreeNodes) {
      const std::vector<NodePair> parts = trees->tree->frontier(*trees->other_tree, 4 * workers);
      if (parts.size() >= 2) {
        for (const NodePair& part : parts) jobs.push_back({collider, other, part});
        continue;
      }
    }
    jobs.push_back({collider, other, std::nullopt});
  }
  return jobs;
}

// A self test of fewer triangles stays one job: its sweep and tests take
// about as long as handing out parts would cost.
constexpr std::size_t kSplitSelfTriangles = 2048;
// Parts per worker of the split self tests, so that a worker slowed down by
// the machine's other load leaves its share to the others.
constexpr std::size_t kSelfPartsPerWorker = 4;

struct SelfTestPart {
  const self_collision::SelfTest* test = nullptr;
  std::size_t begin = 0;  // bins begin .. end − 1
  std::size_t end = 0;
};

// The prepared self tests cut into runs of bins of about equal work, test by
// test, heaviest run first. A bin's sweep and exact tests grow with the
// square of its boxes, and the triangles of a cracked body folding onto
// itself crowd into a few bins: runs of equally many bins left one worker
// with a run several times longer than the others'. Started last, even a
// short run ends with the rest.
std::vector<SelfTestPart> self_test_parts(const std::vector<std::optional<self_collision::SelfTest>>& prepared,
                                          std::size_t workers) {
  std::vector<std::pair<std::uint64_t, SelfTestPart>> weighed;  // (work, part)
  for (const auto& test : prepared) {
    if (!test) continue;
    const std::size_t bins = test->bin_count();
    std::vector<std::uint64_t> bin_work(bins);
    std::uint64_t total = 0;
    for (std::size_t bin = 0; bin < bins; ++bin) {
      const std::uint64_t boxes = test->boxes_in_bin(bin);
      bin_work[bin] = boxes * boxes;
      total += bin_work[bin];
    }
    const std::uint64_t share = std::max<std::uint64_t>(1, total / (kSelfPartsPerWorker * workers));
    std::size_t begin = 0;
    std::uint64_t gathered = 0;
    for (std::size_t bin = 0; bin < bins; ++bin) {
      gathered += bin_work[bin];
      if (gathered < share && bin + 1 < bins) continue;
      weighed.push_back({gathered, {&*test, begin, bin + 1}});
      begin = bin + 1;
      gathered = 0;
    }
  }
  // Any order of the parts gives the same pairs: the report's are sorted.
  std::ranges::stable_sort(weighed, std::ranges::greater{}, &std::pair<std::uint64_t, SelfTestPart>::first);
  std::vector<SelfTestPart> parts;
  parts.reserve(weighed.size());
  for (const auto& [work, part] : weighed) parts.push_back(part);
  return parts;
}

}  // namespace

std::vector<TetrahedronPair> midphase_pairs(const Collider& collider, const Collider& other) {
  const std::optional<DescentTrees> trees = descent_trees(collider, other);
  if (!trees) return {};
  return tetrahedron_pairs_of(collider, other, trees->tree->collide(trees->mesh, *trees->other_tree, trees->other_mesh));
}

CollisionReport Colliders::detect(const island::Islands& islands, const Nodes& nodes, const StepInput& input,
                                  parallel::WorkerPool& pool) {
  update(islands, nodes, input, pool);
  return find_pairs(islands, input, pool);
}

void Colliders::refit(IslandId island, const Nodes& nodes, std::uint32_t due_step) {
  const auto entry = colliders_.find(island);
  if (entry == colliders_.end()) return;
  refresh(entry->second, nodes);
  entry->second.due_step = as_signed(due_step);
}

void Colliders::refit(std::span<const IslandId> islands, const Nodes& nodes, std::uint32_t due_step,
                      parallel::WorkerPool& pool) {
  std::vector<Collider*> small;
  for (IslandId island : islands) {
    const auto entry = colliders_.find(island);
    if (entry == colliders_.end()) continue;
    Collider& collider = entry->second;
    collider.due_step = as_signed(due_step);
    // A tree large enough to be refitted in parts takes all the threads.
    if (collider.tree && collider.tree->refits_in_parts()) {
      refresh(collider, nodes, &pool);
    } else {
      small.push_back(&collider);
    }
  }
  parallel::for_each_chunk(&pool, small.size(), 1, [&](std::size_t begin, std::size_t end) {
    for (std::size_t k = begin; k < end; ++k) refresh(*small[k], nodes);
  });
}

void Colliders::rebuild(IslandId island) { colliders_.erase(island); }

const Collider* Colliders::find(IslandId island) const {
  const auto entry = colliders_.find(island);
  return entry == colliders_.end() ? nullptr : &entry->second;
}

void Colliders::update(const island::Islands& islands, const Nodes& nodes, const StepInput& input,
                       parallel::WorkerPool& pool) {
  std::erase_if(colliders_, [&](const auto& entry) { return !islands.position(entry.first).has_value(); });
  // The missing colliders get their phases in island order; each is built
  // from its own island alone, so they are built on the workers.
  struct Missing {
    const island::Island* island = nullptr;
    bool moving = false;
    bool self_collision = false;
    std::int32_t phase = 0;
  };
  std::vector<Missing> missing;
  for (const island::Island& island : islands.islands) {
    if (colliders_.contains(island.id)) continue;
    // The moving status and self-collision switch of this moment stay with
    // the collider for life; a change of either rebuilds it.
    const bool moving = island.state == island::STATE_AWAKE || island.motion_step.has_value();
    error::ensure(island.object.as_size() < input.objects.size(), "an island's object is known");
    const bool self_collision = input.objects[island.object.as_size()].has(object::SELF_COLLISION);
    missing.push_back({&island, moving, self_collision, as_signed(phase_counter_++)});
  }
  std::vector<NoState> states(pool.threads_for(missing.size()));
  std::vector<Collider> built = parallel::run_queue(pool, states, missing.size(), [&](NoState&, std::size_t k) {
    const Missing& m = missing[k];
    return Collider::build(*m.island, m.moving, m.self_collision, m.phase, as_signed(input.step), nodes,
                           input.elements);
  });
  for (std::size_t k = 0; k < missing.size(); ++k) colliders_.emplace(missing[k].island->id, std::move(built[k]));
}

CollisionReport Colliders::find_pairs(const island::Islands& islands, const StepInput& input,
                                      parallel::WorkerPool& pool) const {
  Pass pass;
  pass.input = input;
  for (const auto& [id, collider] : colliders_) {
    const island::Island* island = islands.find(id);
    error::ensure(island != nullptr, "live");
    pass.colliders.push_back(&collider);
    pass.islands.push_back(island);
  }

  std::vector<QuantizedAxisAlignedBoundingBox> boxes;
  boxes.reserve(pass.size());
  for (const Collider* collider : pass.colliders) boxes.push_back(world_quantiser.quantize(collider->bounds));

  // Broad phase over the colliders that are not swept; fast movers get their
  // pairs from the sweep only.
  const std::vector<std::uint32_t> fast = pass.fast_movers();
  const std::vector<std::uint32_t> broad = pass.broadphase(fast);
  std::vector<QuantizedAxisAlignedBoundingBox> broad_boxes;
  broad_boxes.reserve(broad.size());
  for (std::uint32_t i : broad) broad_boxes.push_back(boxes[i]);
  std::vector<continuous_collision::ColliderPair> kept;
  for (const auto& [i, j] : sweep_and_prune::overlapping_pairs(broad_boxes)) {
    if (pass.admits(broad[i], broad[j])) kept.emplace_back(broad[i], broad[j]);
  }
  const std::vector<std::uint32_t> self = pass.due_self_tests();

  // Tree descents on the worker queue; each job writes only its own result,
  // and results come back by job number.
  // Only the threads that can run get a state: a host may ask for any worker
  // count, SIZE_MAX included.
  const std::size_t workers = pool.threads_for(SIZE_MAX);
  std::vector<NoState> states(workers);
  std::vector<std::pair<const Collider*, const Collider*>> kept_colliders;
  for (const auto& [a, b] : kept) kept_colliders.emplace_back(pass.colliders[a], pass.colliders[b]);
  const std::vector<DescentJob> descents = descent_jobs(kept_colliders, self.size(), workers);
  // A large self test is prepared here and swept in parts afterwards, so that
  // one body's test against itself does not keep the others waiting. The
  // self tests come first in the queue: a preparation is the longest single
  // job, and started last it would leave the other threads idle at the end.
  std::vector<std::optional<self_collision::SelfTest>> prepared(self.size());
  std::vector<std::vector<TetrahedronPair>> job_pairs =
      parallel::run_queue(pool, states, self.size() + descents.size(), [&](NoState&, std::size_t k) {
        if (k >= self.size()) return sorted_descent(descents[k - self.size()]);
        const Collider& collider = *pass.colliders[self[k]];
        if (workers < 2 || collider.triangles.size() < kSplitSelfTriangles) {
          return self_collision::self_collision_pairs(collider);
        }
        prepared[k].emplace(collider);
        return std::vector<TetrahedronPair>{};
      });
  // The pairs keep the order of descents before self tests.
  std::rotate(job_pairs.begin(), job_pairs.begin() + static_cast<std::ptrdiff_t>(self.size()), job_pairs.end());
  // The parts' pairs come after the others; the report's pairs are sorted
  // and freed of repeats once the swept pairs are in.
  std::vector<SelfTestPart> parts = self_test_parts(prepared, workers);
  std::vector<std::vector<TetrahedronPair>> part_pairs =
      parallel::run_queue(pool, states, parts.size(), [&](NoState&, std::size_t k) {
        return parts[k].test->pairs_in_bins(parts[k].begin, parts[k].end);
      });
  for (auto& pairs : part_pairs) job_pairs.push_back(std::move(pairs));

  const continuous_collision::ContinuousSweep sweep =
      continuous_collision::ContinuousCollision(pass).sweep(boxes, fast);

  // Islands outside the world region are pinned by the engine after the solve.
  std::set<std::uint32_t> left_world(sweep.left_world.begin(), sweep.left_world.end());
  for (std::uint32_t i = 0; i < boxes.size(); ++i) {
    if (!boxes[i].inside) left_world.insert(i);
  }

  CollisionReport report;
  for (const std::vector<TetrahedronPair>& pairs : job_pairs) report.pairs.insert(report.pairs.end(), pairs.begin(), pairs.end());
  for (std::uint32_t i : self) report.self_tested_islands.push_back(pass.colliders[i]->island);
  for (std::uint32_t i : fast) report.fast_moving_islands.push_back(pass.colliders[i]->island);
  for (const continuous_collision::ContinuousStop& stop : sweep.stops) {
    report.stops.push_back({pass.colliders[stop.collider]->island, stop.displacement});
  }
  for (std::uint32_t i : left_world) report.left_world.push_back(pass.colliders[i]->island);
  for (const auto& [a, b] : sweep.pairs) report.swept_pairs.emplace_back(pass.colliders[a]->island, pass.colliders[b]->island);
  return report;
}

void Colliders::test_swept_pairs(CollisionReport& report,
                                 parallel::WorkerPool& pool) const {
  const std::size_t workers = pool.threads_for(SIZE_MAX);
  std::vector<NoState> states(workers);
  // The swept pairs are tested once, at the positions after the stops.
  std::vector<std::pair<const Collider*, const Collider*>> swept_colliders;
  for (const auto& [a, b] : report.swept_pairs) {
    swept_colliders.emplace_back(find(a), find(b));
    error::ensure(swept_colliders.back().first != nullptr && swept_colliders.back().second != nullptr, "built");
  }
  const std::vector<DescentJob> swept_descents = descent_jobs(swept_colliders, 0, workers);
  const std::vector<std::vector<TetrahedronPair>> swept_pairs = parallel::run_queue(
      pool, states, swept_descents.size(), [&](NoState&, std::size_t k) { return sorted_descent(swept_descents[k]); });
  for (const std::vector<TetrahedronPair>& pairs : swept_pairs) report.pairs.insert(report.pairs.end(), pairs.begin(), pairs.end());

  pair_lists::sort_and_drop_repeats(report.pairs);
}

}  // namespace vossic::collision::colliders
