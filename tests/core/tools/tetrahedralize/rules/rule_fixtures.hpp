/*
 * Holds three rule texts for the tests to hand to the parser, alone or joined. Each runs from its
 * rule line to endrule and ends in a newline, so two can be joined directly, and none sets tolfak.
 */
#pragma once

#include <string_view>

// The three whole rules whose text the built-in rules carry unchanged, with
// their tabs and blank lines: the fixtures of the rule tests.
namespace vossic::tools::tetrahedralize::rules::fixtures {

// Zone weights may push past the rule's own points: 1.6 P4 less 0.2 of each base point still sums
// to 1 and lies at z = -1.306, below the apex at -0.816.
inline constexpr std::string_view kFreeTetrahedron = R"RULE(rule "Free Tetrahedron"

quality 1

mappoints
(0, 0, 0);
(1, 0, 0);
(0.5, 0.866, 0);

mapfaces
(1, 2, 3) del;

newpoints
(0.5, 0.288, -0.816)
	{ 0.333 X1, 0.333 X2, 0.333 X3 }
	{ 0.333 Y1, 0.333 Y2, 0.333 Y3 } { };

newfaces
(4, 1, 2);
(4, 2, 3);
(4, 3, 1);

elements
(1, 2, 3, 4);

freezone2
{ 1 P1 };
{ 1 P2 };
{ 1 P3 };
{ 1.6 P4, -0.2 P1, -0.2 P2, -0.2 P3 };
{ -0.5 P1, 0.5 P2, 0.5 P3, 0.5 P4 };
{ 0.5 P1, -0.5 P2, 0.5 P3, 0.5 P4 };
{ 0.5 P1, 0.5 P2, -0.5 P3, 0.5 P4 };
endrule
)RULE";

// Point 4 is an old point here, fixed by the second old face, so newpoints stays empty. Zone
// entries 5 to 7 bulge outwards, and the limit draws them back.
inline constexpr std::string_view kTetrahedron60 = R"RULE(rule "Tetrahedron 60"

quality 1

flags c;

mappoints
(0, 0, 0);
(1, 0, 0) { 0.5 } ;
(0.5, 0.866, 0) { 0.5 };
(0.5, 0.288, -0.816) { 0.5 };

mapfaces
(1, 2, 3) del;
(1, 4, 2) del;

newpoints

newfaces
(1, 4, 3);
(4, 2, 3);

elements
(1, 2, 3, 4);

freezone2
{ 1 P1 };
{ 1 P2 };
{ 1 P3 };
{ 1 P4 };
{ -0.35 P1, 0.45 P2, 0.45 P3, 0.45 P4 };
{ 0.45 P1, -0.35 P2, 0.45 P3, 0.45 P4 };
{ -0.05 P1, -0.05 P2, 0.7 P3, 0.4 P4 };


freezonelimit
{ 1 P1 };
{ 1 P2 };
{ 1 P3 };
{ 1 P4 };
{ 0.3333 P2, 0.3333 P3, 0.3334 P4 };
{ 0.3333 P1, 0.3333 P3, 0.3334 P4 };
{ 0.65 P3, 0.35 P4 };
endrule
)RULE";

// The zone is split into four free sets, each with zone points 1 and 6, because one convex set
// could not follow the dent.
inline constexpr std::string_view kFourTetrahedronNonConvex = R"RULE(rule "four Tetrahedron non convex (4)"

quality 4
flags l;

mappoints
(0, 0, 0);
(1, 0, 0) { 0.1 };
(0.5, 1, 0) { 0.1 };
(0.5, 0, -1) { 0.1 };
(0.5, 0.3, -0.3) { 0.1 };

mapfaces
(1, 2, 3) del;
(1, 4, 2) del;
(1, 5, 4) del;
(1, 3, 5) del;


newpoints
(0.5, 0.1, -0.1)
	 { 0.333 X1, 0.333 X2, 0.334 X5 }
	 { 0.333 Y1, 0.333 Y2, 0.334 Y5 }
	 { 0.333 Z1, 0.333 Z2, 0.334 Z5 };

newfaces
(6, 2, 3) del;
(6, 4, 2) del;
(6, 5, 4) del;
(6, 3, 5) del;


elements
(1, 2, 3, 6);
(1, 4, 2, 6);
(1, 5, 4, 6);
(1, 3, 5, 6);


freezone2
{ 1 P1 };
{ 1 P2 };
{ 1 P3 };
{ 1 P4 };
{ 1 P5 };
{ 1.5 P6, -0.5 P1 };

freezonelimit
{ 1 P1 };
{ 1 P2 };
{ 1 P3 };
{ 1 P4 };
{ 1 P5 };
{ 1 P6 };



freeset
1 6 2 3;

freeset
1 6 3 5;

freeset
1 6 5 4;

freeset
1 6 4 2;

endrule
)RULE";

}  // namespace vossic::tools::tetrahedralize::rules::fixtures
