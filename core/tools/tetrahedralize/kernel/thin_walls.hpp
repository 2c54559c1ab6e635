#pragma once

#include <cstddef>
#include <cstdint>

// How the meshing of a domain copes with thin walls and blades, in one
// table. The rule, in words:
//
// A wall much thinner than its triangles are long defeats both ways of
// building the inside. The Delaunay fill's edge swaps leave the wall's
// triangles uncovered (the empty sphere of a wall triangle reaches through
// to the other wall), and the front passes, which close a face from its
// neighbours, build the inside between two such walls a few faces a round.
// So:
// 1. When the swaps leave thousands of front triangles uncovered, and a
//    large share of them, the front's triangles are recovered among the
//    Delaunay tetrahedra before the cleanup (swaps_left_walls). Small thin
//    parts leave a large share of a few hundred, which their passes close
//    cheaply and with better shapes; large solids leave a few percent.
// 2. A front is held between thin walls when hundreds of its faces stay open
//    on more than one element in two hundred after a pass
//    (held_between_walls). From then on every pass stops at the first pass's
//    class limit, a pass ends once a base face reaches held_class_limit, and
//    the domain gets held_passes passes instead of passes: each such pass
//    closes fewer faces and costs a fraction of a full one, and the refills
//    and repairs between them open up what no rule closes.
// 3. Base faces above last_attempted_class are raised a class without an
//    attempt: what is left open above it is the small closed pockets between
//    the walls after face recovery, and faces stuck where the front does not
//    change after the swaps alone, which attempts almost never close (one in
//    two hundred tries above it on Blade/612, none on Lever) at a cost that
//    grows with the class; the repairs and refills between passes open them
//    up instead.
// 4. From pass first_refill_pass on, the cavities a pass leaves are refilled
//    from inner points before the repair. The first held front (after face
//    recovery: every held front from the second pass) is refilled on trial
//    and the refill kept only when it closes the front.
// 5. A domain whose front stays open, or whose passes meet a state they
//    cannot go on from, is tried again from its start down kTries: first
//    the recovery only where the swaps left walls (1); then the other way
//    (the swaps alone after a recovery, the recovery after the swaps alone);
//    last, only where the try with the swaps alone was held, the swaps alone
//    again with every refill kept from the first held pass on, which takes
//    the front another way past a twist in a wall. A domain no try closes is
//    filled from one of its corners where one sees its whole surface.
// The wall-gate tests sweep the thickness of generated plates and blades
// through these gates; the benchmark's Cheese, Turbine and Blade/612 runs
// show them on real parts.
namespace vossic::tools::tetrahedralize::thin_walls {

struct Strategy {
  // Gate 1: the swaps left the front between walls.
  std::size_t least_uncovered = 1000;
  std::size_t uncovered_share_divisor = 8;
  // Gate 2: a pass left the front held between walls.
  std::size_t least_held_open = 200;
  std::size_t elements_per_held_open = 200;
  std::uint32_t held_class_limit = 15;
  // Rule 3.
  std::uint32_t last_attempted_class = 7;
  // Passes of a domain, and from which one the cavities are refilled.
  std::uint32_t passes = 10;
  std::uint32_t held_passes = 16;
  std::uint32_t first_refill_pass = 5;
};

inline constexpr Strategy kStrategy{};

// Gate 1, from the front triangles the swaps left uncovered out of the open
// ones.
inline bool swaps_left_walls(std::size_t uncovered, std::size_t open) {
  return uncovered >= kStrategy.least_uncovered && kStrategy.uncovered_share_divisor * uncovered >= open;
}

// Gate 2, from the faces a pass left open in a mesh of so many elements.
inline bool held_between_walls(std::size_t open_faces, std::size_t elements) {
  return open_faces >= kStrategy.least_held_open && kStrategy.elements_per_held_open * open_faces >= elements;
}

// How the Delaunay tetrahedra are brought to the front before the cleanup:
// the edge swaps alone, also the recovery of the front's missing edges and
// triangles, or that recovery only where gate 1 says so.
enum class Recovery : std::uint8_t { Swaps, Faces, BetweenWalls };

// What the refill keeps of its work on a held front before its own passes:
// only a refill that closes the front, or every refill from the first held
// pass on.
enum class EarlyRefill : std::uint8_t { WhenClosing, FromHeldPass };

// When a try of the ladder runs: always (the first), after a failed try, or
// after a failed try when the try with the swaps alone was held.
enum class TryWhen : std::uint8_t { First, Failed, FailedAndSwapsHeld };

struct Try {
  TryWhen when;
  // Other: the recovery the first try did not end with.
  enum class Way : std::uint8_t { AsGated, Other, Swaps } way;
  EarlyRefill early;
  // Whether the try starts as held (it follows a held try with the swaps).
  bool starts_held;
};

// Rule 5's ladder.
inline constexpr Try kTries[] = {
    {TryWhen::First, Try::Way::AsGated, EarlyRefill::WhenClosing, false},
    {TryWhen::Failed, Try::Way::Other, EarlyRefill::WhenClosing, false},
    {TryWhen::FailedAndSwapsHeld, Try::Way::Swaps, EarlyRefill::FromHeldPass, true},
};

}  // namespace vossic::tools::tetrahedralize::thin_walls
