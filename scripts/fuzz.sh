#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ (clang's libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs them from the seeds in fuzz/corpus/.
#
# Usage: scripts/fuzz.sh [--ci] [target...]
#   Without --ci each target runs for FUZZ_SECONDS seconds (default 300);
#   new inputs go to <build>/corpus/<target>, crashes, timeouts and leaks to
#   <build>/artifacts/ (keep a fault's input in fuzz/corpus/<target>/ once
#   it is mended). With --ci each target runs a fixed number of inputs with
#   a fixed seed: the bounded run of .ci/run, one target per processor at a
#   time, each target's log printed when it ends.
#   Targets: scene_calls mesh_views layers verify_surface splinters_from_image
#   triangulate tetrahedralize autocage embed_surface
#   (default: all). FUZZ_BUILD names the build directory (default build-fuzz);
#   FUZZ_CONFIGURED=1 uses it as already configured.
set -euo pipefail
cd "$(dirname "$0")/.."

ci=0
if [[ "${1:-}" == "--ci" ]]; then ci=1; shift; fi
build="${FUZZ_BUILD:-build-fuzz}"
seconds="${FUZZ_SECONDS:-300}"
targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
  targets=(scene_calls mesh_views layers verify_surface splinters_from_image triangulate tetrahedralize autocage
           embed_surface)
fi
# Fixed runs per target for CI: about four minutes of runs in all, two on two
# cores: scene_calls on one, every other target in turn on the other, so
# both end together. Tetrahedralization's needle prisms cost many octahedra a
# run: its 1500 runs take the time 4000 took before and reach more of the
# mesher.
declare -A ci_runs=([scene_calls]=18000 [mesh_views]=60000 [layers]=100000 [verify_surface]=100000 [splinters_from_image]=60000
                    [triangulate]=3000 [tetrahedralize]=1500 [autocage]=200 [embed_surface]=12000)

# FUZZ_CONFIGURED=1 takes the build directory as it is: .ci/run builds the
# fuzz targets within its clang sanitizer build.
if [[ "${FUZZ_CONFIGURED:-0}" != 1 ]]; then
  cxx="$(bash scripts/clang.sh)"
  cc="${cxx/clang++/clang}"
  launcher=()
  if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  # Line tables only: enough for the sanitizers' reports, and far cheaper to
  # build than full debug information.
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only -DNDEBUG" \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only -DNDEBUG" \
    -DVOSSIC_BUILD_FUZZ=ON -DVOSSIC_BUILD_TESTS=OFF -DVOSSIC_BUILD_EXAMPLES=OFF "${launcher[@]}" >/dev/null
fi
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target vossic_fuzz

mkdir -p "$build/artifacts" "$build/logs"
run_target() {
  local target="$1"
  local seeds="fuzz/corpus/$target"
  local scratch="$build/corpus/$target"
  mkdir -p "$scratch" "$seeds"
  # A step of a small scene that takes seconds is a fault too: -timeout.
  local options=(-timeout=20 -rss_limit_mb=2048 -max_len=4096 -print_final_stats=1
                 "-artifact_prefix=$build/artifacts/$target-")
  if [[ $ci -eq 1 ]]; then
    # A fresh scratch corpus, so every CI run is the same run.
    rm -rf "$scratch" && mkdir -p "$scratch"
    options+=(-seed=1 "-runs=${ci_runs[$target]}")
  else
    options+=("-max_total_time=$seconds")
    # The autocage's inputs reach polygon soups only past a few dozen bytes,
    # which libFuzzer's slowly growing length limit reaches late: a campaign
    # runs without the limit. The bounded run keeps it (long inputs make its
    # runs ten times slower) and reaches soups from the seeds.
    if [[ "$target" == autocage ]]; then options+=(-len_control=0); fi
  fi
  "$build/fuzz/fuzz_$target" "${options[@]}" "$scratch" "$seeds"
}

if [[ $ci -eq 0 ]]; then
  for target in "${targets[@]}"; do
    echo "== fuzz $target" >&2
    run_target "$target"
  done
  exit 0
fi

# The bounded run: one target per processor at a time (each run is one
# process and each target's inputs depend only on its seed and runs, not on
# what runs beside it), scene_calls, the longest, first. Each log is printed
# whole when its target ends; every target runs even when one fails.
declare -A running=()
failed=()
finish_one() {
  local pid status=0
  wait -n -p pid || status=$?
  local target="${running[$pid]}"
  unset "running[$pid]"
  echo "== fuzz $target (exit status $status)" >&2
  cat "$build/logs/$target.log" >&2
  if [[ $status -ne 0 ]]; then failed+=("$target"); fi
}
for target in "${targets[@]}"; do
  while [[ ${#running[@]} -ge $(nproc 2>/dev/null || echo 2) ]]; do finish_one; done
  run_target "$target" >"$build/logs/$target.log" 2>&1 &
  running[$!]="$target"
done
while [[ ${#running[@]} -gt 0 ]]; do finish_one; done
if [[ ${#failed[@]} -gt 0 ]]; then
  echo "fuzz.sh: failed: ${failed[*]} (inputs in $build/artifacts/)" >&2
  exit 1
fi
