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
# Installs a Debian package (updating the lists once if the first try fails);
# a benchmark runs without what cannot be installed and says what it leaves out.
install_package() {
  local package="$1" without="$2" sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get install -y -qq "$package" 2>/dev/null ||
    { $sudo_cmd apt-get update -qq && $sudo_cmd apt-get install -y -qq "$package"; } ||
    echo "$package could not be installed: $without" >&2
}
# Eigen is the reference the solver is timed against.
[ -f /usr/include/eigen3/Eigen/Core ] ||
  install_package libeigen3-dev "running without the Eigen comparison"
# Bullet is the peer the block scene is timed against.
[ -f /usr/include/bullet/BulletSoftBody/btDeformableMultiBodyDynamicsWorld.h ] ||
  install_package libbullet-dev "running without the Bullet comparison"
# CGAL is the peer the planar kernel is timed against.
[ -f /usr/include/CGAL/Constrained_Delaunay_triangulation_2.h ] ||
  install_package libcgal-dev "running without the CGAL comparison"
# TetGen and gmsh are the peers the tetrahedralization tool is timed
# against, run as programs.
for peer in tetgen gmsh; do
  command -v "$peer" >/dev/null 2>&1 || install_package "$peer" "running without the $peer comparison"
done
# The real surfaces the tetrahedralization tool meshes come from the sample
# meshes these packages ship (a geometry library's data, a CAD kernel's
# samples, a mesher's documentation); without one its surfaces are failed rows.
for package in libcgal-demo occt-misc gmsh-doc; do
  dpkg -s "$package" >/dev/null 2>&1 ||
    install_package "$package" "its real surfaces fail in the tetrahedralization benchmark"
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
