#!/usr/bin/env python3
"""Writes the hand-made seeds of fuzz/corpus/ (run from the repository root).

Each seed is a list of decoded choices, one byte each (see fuzz/byte_reader.hpp):
bounded numbers are a mode byte (not a multiple of 8) and a 16-bit grid
position; the targets' call tables give the meaning of each choice.
"""
import math
import os
import struct

GLASS, STEEL, RUBBER = 26, 36, 4  # preset numbers


def number(value, low, high):
    return bytes([1]) + struct.pack("<H", round((value - low) / (high - low) * 65535))


QUICK, DEEP = 1, 0  # scene_calls' first byte: one in sixteen values is a deeper run


class Scene:
    def __init__(self, mode=QUICK):
        self.out = bytearray([mode])
        self.objects = 0
        self.materials = 0

    def preset(self, index):
        self.out += bytes([0, 1, index])
        self.materials += 1

    def box(self, low, cell, cells, material, self_collision=0):
        self.out += bytes([2, 0])  # add_object, a valid box
        for v in low:
            self.out += number(v, -4, 4)
        self.out += number(cell, 0.05, 1.0)
        self.out += bytes([c - 1 for c in cells])
        self.out += bytes([0])              # face of the face_corners query
        self.out += bytes([0, material])    # assignment ALL
        self.out += bytes([self_collision, 0])
        self.objects += 1
        return self.objects - 1

    def drive(self, obj, vertices):
        self.out += bytes([14, obj, len(vertices)])
        for vertex, target in vertices:
            self.out += bytes([vertex])
            for v in target:
                self.out += number(v, -4, 4)

    def gravity(self, g):
        self.out += bytes([9])
        for v in g:
            self.out += number(v, -20, 20)

    def workers(self, n):
        self.out += bytes([11, n])

    def step(self, duration_choice=0, substeps=4, cancelled=False):
        self.out += bytes([17 if cancelled else 16, duration_choice, substeps])

    def outputs(self):
        self.out += bytes([19])


def box_nodes(low, cell, n):
    nx, ny, nz = n
    return [(low[0] + cell * i, low[1] + cell * j, low[2] + cell * k)
            for k in range(nz + 1) for j in range(ny + 1) for i in range(nx + 1)]


def held_floor(s, material):
    low, cell = (-1.0, -1.0, -1.0), 1.0
    floor = s.box(low, cell, (1, 1, 1), material)
    s.drive(floor, list(enumerate(box_nodes(low, cell, (1, 1, 1)))))
    return floor


def seeds():
    # A glass box dropped onto a held steel block: contacts within a quick
    # run's four substeps (the first step only starts the clock).
    s = Scene()
    s.preset(STEEL)
    s.preset(GLASS)
    held_floor(s, 0)
    s.box((-0.15, 0.002, -0.15), 0.3, (1, 1, 1), 1)
    s.step(1, 0)
    s.step(1, 2)
    s.step(1, 2)
    s.outputs()
    yield "scene_calls", "glass-box-on-held-block", bytes(s.out)

    # The same, deeper: two cells, four workers and twelve substeps.
    s = Scene(DEEP)
    s.preset(STEEL)
    s.preset(GLASS)
    held_floor(s, 0)
    s.box((-0.3, 0.002, -0.15), 0.3, (2, 1, 1), 1)
    s.workers(4)
    s.step(1, 0)
    for _ in range(3):
        s.step(1, 4)
    s.outputs()
    yield "scene_calls", "glass-bar-on-held-block", bytes(s.out)

    # A glass bar torn apart by driving its two ends away: fracture (a deeper
    # run: the bar has two cells).
    s = Scene(DEEP)
    s.preset(GLASS)
    bar_low, cell = (-0.3, 0.0, -0.15), 0.3
    bar = s.box(bar_low, cell, (2, 1, 1), 0)
    nodes = box_nodes(bar_low, cell, (2, 1, 1))
    ends = [(i, (p[0] - 0.6 if p[0] < 0 else p[0] + 0.6, p[1], p[2]))
            for i, p in enumerate(nodes) if abs(p[0] - (-0.3)) < 1e-9 or abs(p[0] - 0.3) < 1e-9]
    s.drive(bar, ends)
    s.gravity((0, 0, 0))
    s.step(0, 0)
    for _ in range(3):
        s.step(0, 4)
    s.outputs()
    yield "scene_calls", "glass-bar-torn-apart", bytes(s.out)

    # A glass box torn apart in a quick run: one cell, two substeps.
    s = Scene()
    s.preset(GLASS)
    low, cell = (-0.15, 0.0, -0.15), 0.3
    box = s.box(low, cell, (1, 1, 1), 0)
    nodes = box_nodes(low, cell, (1, 1, 1))
    s.drive(box, [(i, (p[0] - 1.5, p[1], p[2])) for i, p in enumerate(nodes) if p[0] < 0 and p[1] > 0])
    s.gravity((0, 0, 0))
    s.step(1, 0)
    s.step(1, 2)
    s.step(1, 2)
    s.outputs()
    yield "scene_calls", "glass-box-torn-apart", bytes(s.out)

    # A rubber box falling onto a held block, stepped with a cancelled step.
    s = Scene()
    s.preset(RUBBER)
    held_floor(s, 0)
    s.box((-0.1, 0.002, -0.1), 0.2, (1, 1, 1), 0, self_collision=1)
    s.step(1, 0)
    s.step(1, 2, cancelled=True)
    s.step(1, 2)
    s.outputs()
    yield "scene_calls", "rubber-box-cancelled-step", bytes(s.out)

    # mesh_views: a valid box through each query kind.
    for query in range(4):
        out = bytearray([0]) + number(-0.5, -4, 4) * 3 + number(0.5, 0.05, 1.0) + bytes([1, 0, 1])
        out += bytes([query]) + bytes([5] * 12)
        yield "mesh_views", "box-query-%d" % query, bytes(out)

    # mesh_views: overlaps near the threshold (1e-10 of the smaller volume)
    # and across 108 orders of magnitude, asked in both orders.
    def exact(v):  # a raw double, outside the number grid
        return bytes([0]) + struct.pack("<d", v)

    def tetrahedron(corners):  # a soup of four positions and one tetrahedron
        return bytes([2, 4]) + b"".join(exact(c) for p in corners for c in p) + bytes([1, 0, 1, 2, 3])

    def unit_box(low):
        return bytes([0]) + b"".join(exact(c) for c in low) + exact(1.0) + bytes([0, 0, 0])

    def overlap_call(first, second):
        return first + bytes([2]) + second + bytes([5] * 5)

    unit = [(0, 0, 0), (1, 0, 0), (0, 0, 1), (0, 1, 0)]
    for w in (3.9e-6, 4.3e-6):
        slab = [(w, w, 0), (w - 1, w, 0), (w, w - 1, 0), (w, w, 1)]
        yield "mesh_views", "edge-slab-%g" % w, overlap_call(tetrahedron(unit), tetrahedron(slab))
    for w in (5.7e-6, 5.85e-6):
        yield "mesh_views", "box-edge-slab-%g" % w, overlap_call(unit_box((0, 0, 0)), unit_box((1 - w, 1 - w, 0)))
    huge = [(-1e108, -1e108, -1e108), (3e108, -1e108, -1e108), (-1e108, -1e108, 3e108), (-1e108, 3e108, -1e108)]
    yield "mesh_views", "unit-inside-1e108", overlap_call(tetrahedron(unit), tetrahedron(huge))
    # Slivers once answered by a rounded overlap volume: touching, and
    # overlapping by 4.6e-9 of the smaller volume.
    h = float.fromhex
    touching_a = [(h("0x1.8p-3"), h("-0x1.603p-1"), h("0x1p-3")), (h("-0x1.ap-1"), 0.5, 0.5), (0.5, 0.5, 0.5),
                  (h("-0x1p-4"), h("-0x1.ap-1"), h("-0x1.ap-1"))]
    touching_b = [(h("-0x1.01p-2"), h("-0x1.ap-1"), h("-0x1.ap-1")), (0.5, 0.5, 0.5), (h("0x1.ffffffp-2"), 0.5, 0.5),
                  (0.5, h("0x1.ep-2"), -1.0)]
    yield "mesh_views", "sliver-touching", overlap_call(tetrahedron(touching_a), tetrahedron(touching_b))
    sliver_a = [(-1.0, 0.5, h("0x1.0000006p-1")), (0.5, h("-0x1.08p+0"), h("-0x1.08p+0")),
                (h("-0x1.08p+0"), h("-0x1.08p+0"), h("-0x1.08p+0")), (h("0x1p-4"), 0.5, 0.5)]
    sliver_b = [(h("0x1.fffff8p-5"), h("0x1.cp-2"), h("-0x1.4p-2")), (-0.5, h("-0x1.cp-2"), 0.5),
                (h("-0x1.08p+0"), h("-0x1.ffffffcp-1"), h("-0x1.08p+0")), (h("-0x1.08p+0"), -1.0, h("-0x1.08p+0"))]
    yield "mesh_views", "sliver-overlapping", overlap_call(tetrahedron(sliver_a), tetrahedron(sliver_b))

    # layers: a grid patch extruded, and an octahedron spanned to a lifted copy.
    yield "layers", "grid-extruded", bytes([0, 0, 1, 1]) + number(0.5, 0.01, 2.0) + bytes([1, 1, 5, 5, 5, 5, 0]) + number(0.1, -0.1, 1.0)
    yield "layers", "octahedron-spanned", bytes([1, 1]) + number(1.0, 0.01, 2.0) + bytes([1, 1]) + number(0.5, -1, 1) + bytes([1, 1, 1, 5, 5, 5, 5])

    # verify_surface: a closed cube with the default checks, expecting it closed.
    yield "verify_surface", "closed-cube", bytes([1, 0]) + number(0.5, 0.01, 2) + bytes([1, 1, 1, 1, 0, 1, 5, 5, 5, 5, 5, 5, 0, 0, 0, 1, 1, 5])

    # triangulate: a closed cube of quads with an area limit; an open square.
    yield "triangulate", "cube", bytes([0]) + number(0.5, 0.01, 2) + bytes([1, 1, 5, 5, 5, 0, 5, 0, 0, 1, 1, 1]) + number(0.5, 0, 4)
    yield "triangulate", "open-square", bytes([1]) + number(1.0, 0.01, 2) + bytes([1, 5, 5, 5, 0, 5, 1]) + number(3, 0.1, 10) + number(1, -1, 1) * 3 + bytes([0, 1, 0, 1]) + number(0.2, 0, 4)

    # triangulate, polygon soups (a mode byte 2, positions in [-2, 2]):
    def soup(points, polygons):
        out = bytes([2, len(points)])
        for p in points:
            out += b"".join(number(c, -2, 2) for c in p)
        out += bytes([len(polygons)])
        for corners in polygons:
            out += bytes([len(corners)] + list(corners))
        return out + bytes([1, 5, 5, 5])  # no moved position; real arrays

    def settings(holes, angle, closed, area):  # holes, their form, default anisotropies, then the rest
        out = bytes([len(holes)]) + b"".join(bytes(h) for h in holes) + bytes([5, 0, 0])
        out += (bytes([0]) + number(angle, -1, 30)) if angle is not None else bytes([1])
        return out + bytes([closed]) + (bytes([1]) + number(area, 0, 4) if area else bytes([0]))

    # a square with a hole loop beside it (refused as degenerate);
    outside = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0), (1.5, 1.5, 0), (1.8, 1.5, 0), (1.5, 1.8, 0)]
    yield "triangulate", "hole-outside", soup(outside, [range(7)]) + settings([(0, 4, 3)], None, 0, 0.1)
    # a fish whose tail meets its body at one vertex, as one loop;
    fish = [(0.8, 0.4, 0), (0.4, 0.8, 0), (0, 0.4, 0), (0.4, 0, 0), (1.2, 0, 0), (1.2, 0.8, 0)]
    yield "triangulate", "fish", soup(fish, [(0, 1, 2, 3, 0, 4, 5)]) + settings([], None, 0, 0.05)
    # a lone hexagon with one corner of 19.75 degrees, asked for 20;
    half = math.radians(19.75) / 2
    hexagon = [(0, 0, 0), (1.0 * math.cos(half), -1.0 * math.sin(half), 0), (1.4, -0.2, 0), (1.6, 0, 0),
               (1.4, 0.2, 0), (1.0 * math.cos(half), 1.0 * math.sin(half), 0)]
    yield "triangulate", "hexagon-19.75-degrees", soup([(x - 0.8, y, z) for x, y, z in hexagon], [range(6)]) + settings([], 20, 0, 0.005)
    # a cube 0.02 across with one corner pulled 2 out: needles under 1 degree (refused at once).
    yield "triangulate", "needle-cube", bytes([0]) + number(0.01, 0.01, 2) + bytes([1, 0, 7]) + number(2.0, -2, 2) + bytes([5, 5, 5]) + settings([], None, 1, 0.5)

    # tetrahedralize: an octahedron, plain and stretched with a density region.
    yield "tetrahedralize", "octahedron", bytes([1]) + number(1.0, 0.01, 2) + bytes([1, 1, 5, 5, 0, 0, 2]) + number(0.5, 0, 4) + bytes([0, 5])
    yield "tetrahedralize", "octahedron-stretched", bytes([1]) + number(1.0, 0.01, 2) + bytes([1, 1, 5, 5, 1]) + number(2, 0.2, 5) + number(0, -1, 1) + number(1, -1, 1) + number(0, -1, 1) + bytes([0, 2]) + number(0.4, 0, 4) + bytes([1, 4]) + number(0, -2, 2) * 3 + number(1, -2, 2) * 3 + number(0, -2, 2) * 6 + number(2, 0, 8) + bytes([5])
    # tetrahedralize: a square prism whose top rim carries needles and caps
    # beside each corner (gaps of 1e-4 of the radius, bulged as much).
    yield "tetrahedralize", "needle-prism", bytes([1]) + number(1.0, 0.01, 2) + bytes([1, 1, 5, 5, 0, 0, 2]) + number(0.5, 0, 4) + bytes([0, 5]) + bytes([1, 1]) + number(1.0, 0.01, 2) + number(0.6, 0.5, 2) + bytes([3, 1, 0])
    # tetrahedralize: the octahedron's call with a hard cage instead: an
    # 8-sided tube of radius 1e-3 and length 1, a pyramid 1e-3 high over
    # 8 x 8 coplanar points, a cube inside a cube facing the same way (refused),
    # and a cube with its corners pulled in and out by powers of ten up to 100.
    octahedron = bytes([1]) + number(1.0, 0.01, 2) + bytes([1, 1, 5, 5, 0, 0, 2]) + number(0.5, 0, 4) + bytes([0, 5])
    yield "tetrahedralize", "hard-needle-tube", octahedron + bytes([0, 1, 0, 5, 0, 2])
    yield "tetrahedralize", "hard-flat-pyramid", octahedron + bytes([0, 1, 1, 6, 3])
    yield "tetrahedralize", "hard-nested-shells", octahedron + bytes([0, 1, 2, 0])
    yield "tetrahedralize", "hard-star", octahedron + bytes([0, 1, 3, 1, 4, 0, 3, 1, 2, 4, 0, 3])

    # autocage: a cube of quads asking for 100 faces; an open square by volume count.
    yield "autocage", "cube-100-faces", bytes([0]) + number(0.5, 0.01, 2) + bytes([1, 1, 5, 5, 5, 101, 0, 1])
    yield "autocage", "square-by-volume", bytes([1]) + number(1.0, 0.01, 2) + bytes([1, 5, 5, 5, 0, 9, 1])

    # autocage: two polygons of a soup (a square and a triangle standing on
    # it), by face count.
    pair = [(-1, -1, 0), (1, -1, 0), (1, 1, 0), (-1, 1, 0), (0, 0, 0.5), (0.5, 0, 0.5)]
    yield "autocage", "square-and-triangle", soup(pair, [range(4), (0, 1, 4)]) + bytes([41, 0, 1])

    # embed_surface: a cube in a box of 2x2x2 cells, clipped with inner faces
    # and whole; two poses each.
    yield "embed_surface", "cube-inner-faces", bytes([1, 5, 5, 0]) + number(0.5, 0.01, 2) + bytes([1, 1, 5, 5, 5, 1, 1, 1, 1, 2]) + number(1, 0, 4) + bytes([1, 1])
    yield "embed_surface", "cube-whole", bytes([1, 5, 5, 0]) + number(0.5, 0.01, 2) + bytes([1, 1, 5, 5, 5, 0, 1, 0, 1, 0]) + number(1, 0, 4) + bytes([1, 1])

    # splinters_from_image: a 9 by 9 drawing of two cells (a frame with a
    # middle wall, marks at the corners and the wall's ends).
    w = h = 9
    kinds = []
    for r in range(h):
        for c in range(w):
            on_frame = r in (0, h - 1) or c in (0, w - 1) or c == 4
            corner = (r in (0, h - 1)) and (c in (0, 4, w - 1))
            kinds.append(0 if corner else 1 if on_frame else 2)
    packed = bytearray()
    for i in range(0, len(kinds), 4):
        b = 0
        for k, kind in enumerate(kinds[i:i + 4]):
            b |= kind << (2 * k)
        packed.append(b)
    out = bytes([w, h, 1]) + bytes(packed) + bytes([1, 1]) + number(1, 0.1, 4) * 3 + number(0, -4, 4) * 3 + bytes([1])
    yield "splinters_from_image", "two-cells", out


for target, name, data in seeds():
    os.makedirs(os.path.join("fuzz", "corpus", target), exist_ok=True)
    with open(os.path.join("fuzz", "corpus", target, "seed-" + name), "wb") as f:
        f.write(data)
