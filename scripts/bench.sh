#!/usr/bin/env bash
# Builds every benchmark in Release and runs one of them.
# Usage: scripts/bench.sh [build-dir] [--cg | --planar | --tetrahedralize] [--large] [Google Benchmark flags...]
#   (default) the simulation scenes (vossic_bench_simulation): a resting
#             block, a pile of boxes, a shattered glass wall, a glass ball
#             shattered on a slab beside the same ball unbroken, irregular
#             tetrahedralized bodies dropped on a floor and the block at
#             three sizes, with 1, 2, 4 and 8 workers (about 15 minutes).
# To time two commits side by side, see scripts/bench-compare.sh.
#   --cg      the conjugate-gradient solver against Eigen instead
#             (vossic_bench_conjugate_gradient).
#   --large   (with --cg) adds the 1,000,000-row system (about 6 GB of
#             memory, minutes); (with --planar) adds the 1,000,000 random
#             points (minutes).
#   --planar  the planar kernel (constrained Delaunay triangulation and
#             refinement) against CGAL instead (vossic_bench_planar_kernel).
#   --tetrahedralize
#             the tetrahedralization tool against the programs tetgen and
#             gmsh instead (vossic_bench_tetrahedralize), about 10k and 100k
#             tetrahedra, a cage with every point on one sphere and real
#             surfaces from Debian packages (CAD parts, high genus, thin
#             blades, scans); with --large also about 1M and the
#             200,000-triangle sphere (long).
# Other arguments go to the benchmark, e.g. --benchmark_filter=block.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Eigen is the reference the solver is timed against; the benchmarks run
# without it, leaving that comparison out.
if [ ! -f /usr/include/eigen3/Eigen/Core ]; then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get install -y -qq libeigen3-dev 2>/dev/null ||
    { $sudo_cmd apt-get update -qq && $sudo_cmd apt-get install -y -qq libeigen3-dev; } ||
    echo "libeigen3-dev could not be installed: running without the Eigen comparison" >&2
fi
# Bullet is the peer the block scene is timed against; without it that
# comparison is left out.
if [ ! -f /usr/include/bullet/BulletSoftBody/btDeformableMultiBodyDynamicsWorld.h ]; then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get install -y -qq libbullet-dev 2>/dev/null ||
    { $sudo_cmd apt-get update -qq && $sudo_cmd apt-get install -y -qq libbullet-dev; } ||
    echo "libbullet-dev could not be installed: running without the Bullet comparison" >&2
fi
# CGAL is the peer the planar kernel is timed against; without it that
# comparison is left out.
if [ ! -f /usr/include/CGAL/Constrained_Delaunay_triangulation_2.h ]; then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get install -y -qq libcgal-dev 2>/dev/null ||
    { $sudo_cmd apt-get update -qq && $sudo_cmd apt-get install -y -qq libcgal-dev; } ||
    echo "libcgal-dev could not be installed: running without the CGAL comparison" >&2
fi
# TetGen and gmsh are the peers the tetrahedralization tool is timed
# against, run as programs; without them those comparisons are left out.
for peer in tetgen gmsh; do
  if ! command -v "$peer" >/dev/null 2>&1; then
    sudo_cmd=""
    [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
    $sudo_cmd apt-get install -y -qq "$peer" 2>/dev/null ||
      { $sudo_cmd apt-get update -qq && $sudo_cmd apt-get install -y -qq "$peer"; } ||
      echo "$peer could not be installed: running without the $peer comparison" >&2
  fi
done
# The real surfaces the tetrahedralization tool meshes come from the sample
# meshes these packages ship (a geometry library's data, a CAD kernel's
# samples, a mesher's documentation); without one its surfaces are failed rows.
for package in libcgal-demo occt-misc gmsh-doc; do
  if ! dpkg -s "$package" >/dev/null 2>&1; then
    sudo_cmd=""
    [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
    $sudo_cmd apt-get install -y -qq "$package" 2>/dev/null ||
      { $sudo_cmd apt-get update -qq && $sudo_cmd apt-get install -y -qq "$package"; } ||
      echo "$package could not be installed: its real surfaces fail in the tetrahedralization benchmark" >&2
  fi
done
build="build-bench"
if [ $# -gt 0 ] && [[ "$1" != -* ]]; then
  build="$1"
  shift
fi
benchmark="vossic_bench_simulation"
arguments=()
for argument in "$@"; do
  if [ "$argument" = "--cg" ]; then
    benchmark="vossic_bench_conjugate_gradient"
  elif [ "$argument" = "--planar" ]; then
    benchmark="vossic_bench_planar_kernel"
  elif [ "$argument" = "--tetrahedralize" ]; then
    benchmark="vossic_bench_tetrahedralize"
  else
    arguments+=("$argument")
  fi
done
jobs="$(nproc 2>/dev/null || echo 2)"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVOSSIC_BUILD_BENCH=ON \
  -DVOSSIC_BUILD_TESTS=OFF -DVOSSIC_BUILD_EXAMPLES=OFF >/dev/null
cmake --build "$build" -j "$jobs"
echo "processors: $(nproc); load average: $(cut -d' ' -f1-3 /proc/loadavg)"
"$build/bench/$benchmark" "${arguments[@]+"${arguments[@]}"}"
