#pragma once

#include "scenes/scene.hpp"

namespace vossic::bench::irregular {

// The bodies' unit shapes and the edge length they are meshed with (unit
// space): 10,188 tetrahedra for the torus, 11,791 for the ball.
inline constexpr int torus_around = 56;           // quads about the torus's axis
inline constexpr int torus_across = 28;           // quads about its tube
inline constexpr double torus_tube = 0.4;         // tube radius; the major radius is 1
inline constexpr double torus_edge = 0.1;         // wanted edge length
inline constexpr int sphere_levels = 4;           // octahedron split four times: 2,048 triangles
inline constexpr double sphere_edge = 0.11;       // wanted edge length

// Sizes and places in metres.
inline constexpr double torus_scale = 0.3;        // a torus of radius 0.3 m, tube 0.12 m
inline constexpr double sphere_scale = 0.25;      // a ball of radius 0.25 m
inline constexpr double gap = 0.01;               // between the floor and a dropped body's lowest node
inline constexpr const char* torus_preset = "rubber";
inline constexpr const char* sphere_preset = "wood";
inline constexpr const char* breakable_preset = "glass";
// N per node: the glass cracks where it strikes (a few hundred nodes added
// over the timed steps) instead of barely cracking (3 nodes added with the
// preset's 1,400 on these 3 cm elements) or turning to dust (thousands with
// the preset's value scaled to the element size, about 80), which would time
// little but the fragments' test against each other.
inline constexpr double breakable_toughness = 800.0;
inline constexpr double breakable_tilt = 0.3;     // rad about z: the glass torus lands on one side
inline constexpr double breakable_speed = 4.0;    // m/s downwards when released
inline constexpr double breakable_start = 0.17;   // m above the floor when released: it strikes in the first timed step

// The node order of the bodies' meshes: the tetrahedralizer's own (the
// scene), or renumbered along a space-filling curve (a variant that shows
// what the order costs).
enum class NodeOrder { tetrahedralizer, spatial };

// A rubber torus lying flat and a wooden ball, dropped a centimetre onto a
// held steel floor, and a tilted glass torus thrown down at the floor beside
// them; each body is meshed by the library's own tetrahedralizer from a
// closed surface, so the meshes have the irregular shapes, valences and node
// order a host's meshes have. Every body is kept awake, as the block is.
// Steps of 1/60 s in four substeps.
Scene irregular_scene(NodeOrder order);

// Lets the thrown glass torus go: call after the first simulated step.
void release_breakable(Scene& scene);

}  // namespace vossic::bench::irregular
