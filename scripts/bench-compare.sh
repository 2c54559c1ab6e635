#!/usr/bin/env bash
# Times the simulation scenes of two commits side by side.
# Usage: scripts/bench-compare.sh <old-commit> <new-commit> [workers...]
#
# Builds the Release vossic_scene_runner of each commit in its own detached
# git worktree under the build folder (ignored by git like every build*
# folder; kept between runs, so a second comparison of the same commits
# builds nothing; ccache is used when installed: set CCACHE_BASEDIR to a
# folder above both trees for hits from other builds), then runs every
# scene with the old and the new runner one after the other, alternating
# which goes first, for a few rounds at each worker count (default 1 and 8),
# and prints one table of the best substeps per second of the rounds (the
# least disturbed run on a shared machine), their ratio and the final-state
# hashes. Every scene also runs once with 2 workers for its hash. A hash
# that differs between the commits, between worker counts or between rounds
# is flagged. When Bullet's deformable block peer builds (Debian's
# libbullet-dev), it runs once per round and the table ends with Bullet's
# time per substep over ours for the block.
#
# Environment:
#   BENCH_COMPARE_DIR     build folder (default build-compare in this checkout)
#   BENCH_COMPARE_ROUNDS  rounds (default 3)
#   BENCH_COMPARE_SCENES  scenes (default "block pile shatter irregular")
#   BENCH_COMPARE_JOBS    parallel compile jobs (default 3)
set -euo pipefail

if [ $# -lt 2 ]; then
  sed -n '2,3p' "$0" >&2
  exit 2
fi
repo="$(cd "$(dirname "$0")/.." && git rev-parse --show-toplevel)"
old="$(git -C "$repo" rev-parse --verify "$1^{commit}")"
new="$(git -C "$repo" rev-parse --verify "$2^{commit}")"
shift 2
timed_workers=("$@")
[ ${#timed_workers[@]} -gt 0 ] || timed_workers=(1 8)
for w in "${timed_workers[@]}"; do
  [[ "$w" =~ ^[1-9][0-9]*$ ]] || { echo "bench-compare: worker count '$w' is not a positive number" >&2; exit 2; }
done
hash_workers=2
root="${BENCH_COMPARE_DIR:-$repo/build-compare}"
rounds="${BENCH_COMPARE_ROUNDS:-3}"
read -r -a scenes <<<"${BENCH_COMPARE_SCENES:-block pile shatter irregular}"
jobs="${BENCH_COMPARE_JOBS:-3}"
mkdir -p "$root"
root="$(cd "$root" && pwd)"

# The commit's sources as a detached worktree, reused when it is there.
checkout() {
  local sha="$1" source="$root/src-$1"
  if [ -e "$source/.git" ] && [ "$(git -C "$source" rev-parse HEAD 2>/dev/null)" = "$sha" ]; then
    echo "$source"
    return
  fi
  git -C "$repo" worktree prune
  git -C "$repo" worktree add --force --detach "$source" "$sha" >&2
  echo "$source"
}

# Configures and builds the commit's runner (and Bullet's peer when it can);
# prints the build folder.
build() {
  local sha="$1" source build launcher=()
  source="$(checkout "$sha")"
  # Inside the worktree, as in any checkout, so that ccache (with
  # CCACHE_BASEDIR above the trees) finds objects other builds of the same
  # sources made.
  build="$source/build-release"
  if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  fi
  echo "building ${sha:0:10} in $build" >&2
  cmake -S "$source" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVOSSIC_BUILD_BENCH=ON -DVOSSIC_BUILD_TESTS=OFF \
    -DVOSSIC_BUILD_EXAMPLES=OFF "${launcher[@]}" >"$build.configure.log" 2>&1 ||
    { cat "$build.configure.log" >&2; exit 1; }
  cmake --build "$build" -j "$jobs" --target vossic_scene_runner >"$build.build.log" 2>&1 ||
    { tail -30 "$build.build.log" >&2; exit 1; }
  # The peer target exists only where CMake found Bullet.
  cmake --build "$build" -j "$jobs" --target vossic_bench_bullet_peer >>"$build.build.log" 2>&1 || true
  echo "$build"
}

old_build="$(build "$old")"
if [ "$new" = "$old" ]; then new_build="$old_build"; else new_build="$(build "$new")"; fi
declare -A runner=([old]="$old_build/bench/vossic_scene_runner" [new]="$new_build/bench/vossic_scene_runner")
bullet=""
for b in "$new_build" "$old_build"; do
  if [ -x "$b/bench/vossic_bench_bullet_peer" ]; then bullet="$b/bench/vossic_bench_bullet_peer"; break; fi
done

# The scenes a runner knows, from its usage text.
declare -A known
for side in old new; do
  known[$side]=" $("${runner[$side]}" 2>&1 | sed -n 's/^scenes://p' || true) "
done
has_scene() { [[ "${known[$1]}" == *" $2 "* ]]; }

# Results by "side scene workers": best substeps/s, the hashes seen.
declare -A best hashes
log="$root/runs-${old:0:10}-${new:0:10}.log"
: >"$log"
run() {
  local side="$1" scene="$2" workers="$3" output rate hash
  if ! output="$("${runner[$side]}" "$scene" --workers "$workers" 2>&1)"; then
    echo "$output" >&2
    echo "bench-compare: $side runner failed on $scene with $workers workers" >&2
    exit 1
  fi
  printf '%s %s %s workers\n%s\n' "$side" "$scene" "$workers" "$output" >>"$log"
  rate="$(sed -n 's/^substeps\/s \([0-9.]*\) .*/\1/p' <<<"$output")"
  hash="$(sed -n 's/^hash \([0-9a-f]*\) .*/\1/p' <<<"$output")"
  local key="$side $scene $workers"
  if [ -z "${best[$key]:-}" ] || awk -v a="$rate" -v b="${best[$key]}" 'BEGIN { exit !(a > b) }'; then
    best[$key]="$rate"
  fi
  [[ " ${hashes[$key]:-} " == *" $hash "* ]] || hashes[$key]="${hashes[$key]:-}${hashes[$key]:+ }$hash"
}

bullet_best=""
run_bullet() {
  local seconds
  seconds="$("$bullet" --benchmark_format=json 2>/dev/null | sed -n 's/.*"s_per_substep": \([0-9.eE+-]*\).*/\1/p' | head -1)"
  [ -n "$seconds" ] || return 0
  if [ -z "$bullet_best" ] || awk -v a="$seconds" -v b="$bullet_best" 'BEGIN { exit !(a < b) }'; then
    bullet_best="$seconds"
  fi
}

load() { cut -d' ' -f1-3 /proc/loadavg; }
echo "old ${old:0:10}, new ${new:0:10}; $(nproc) processors; $rounds rounds; workers ${timed_workers[*]} (and $hash_workers for hashes)"
echo "load average at the start: $(load)"
for ((round = 1; round <= rounds; ++round)); do
  # Alternate which commit goes first, so that neither always meets the
  # machine's load right after the other.
  if ((round % 2)); then order=(old new); else order=(new old); fi
  for scene in "${scenes[@]}"; do
    for workers in "${timed_workers[@]}"; do
      for side in "${order[@]}"; do
        if has_scene "$side" "$scene"; then run "$side" "$scene" "$workers"; fi
      done
    done
  done
  if [ -n "$bullet" ]; then run_bullet; fi
  echo "round $round done; load average $(load)"
done
# One more run per scene with 2 workers, for its hash only (unless 2 workers
# were timed already).
if [[ " ${timed_workers[*]} " != *" $hash_workers "* ]]; then
  for scene in "${scenes[@]}"; do
    for side in old new; do
      if has_scene "$side" "$scene"; then run "$side" "$scene" "$hash_workers"; fi
    done
  done
fi
echo "load average at the end: $(load); every run's output: $log"

# The table: best of the rounds per cell; ratio = new / old.
all_workers=("${timed_workers[@]}")
[[ " ${timed_workers[*]} " == *" $hash_workers "* ]] || all_workers+=("$hash_workers")
echo
printf '%-10s %7s %14s %14s %7s  %-17s %-17s %s\n' scene workers "old substeps/s" "new substeps/s" ratio \
  "old hash" "new hash" flags
faults=0
for scene in "${scenes[@]}"; do
  declare -A first_hash=()
  for workers in "${all_workers[@]}"; do
    flags=()
    marks=()
    cells=()
    for side in old new; do
      key="$side $scene $workers"
      if ! has_scene "$side" "$scene"; then
        cells+=("-" "(no scene)")
        marks+=("$side commit lacks the scene")
        continue
      fi
      h="${hashes[$key]}"
      [[ "$h" != *" "* ]] || flags+=("$side hash differs between rounds")
      h="${h%% *}"
      if [ -z "${first_hash[$side]:-}" ]; then first_hash[$side]="$h"
      elif [ "${first_hash[$side]}" != "$h" ]; then flags+=("$side hash differs between worker counts"); fi
      if [[ " ${timed_workers[*]} " == *" $workers "* ]]; then cells+=("${best[$key]}" "$h"); else cells+=("(hash only)" "$h"); fi
    done
    ratio="-"
    if [[ "${cells[0]}" =~ ^[0-9.]+$ && "${cells[2]}" =~ ^[0-9.]+$ ]]; then
      ratio="$(awk -v a="${cells[0]}" -v b="${cells[2]}" 'BEGIN { printf "%.2fx", b / a }')"
    fi
    if has_scene old "$scene" && has_scene new "$scene" && [ "${cells[1]}" != "${cells[3]}" ]; then
      flags+=("HASH DIFFERS between old and new")
    fi
    [ ${#flags[@]} -eq 0 ] || faults=$((faults + 1))
    notes=("${marks[@]}" "${flags[@]}")
    printf '%-10s %7s %14s %14s %7s  %-17s %-17s %s\n' "$scene" "$workers" "${cells[0]}" "${cells[2]}" "$ratio" \
      "${cells[1]}" "${cells[3]}" "$(printf '%s; ' "${notes[@]}" | sed 's/; $//')"
  done
  unset first_hash
done

echo
if [ -z "$bullet" ]; then
  echo "Bullet ratio left out: its peer did not build. Install Debian's libbullet-dev (apt-get install libbullet-dev;"
  echo "scripts/bench.sh does it), remove $root/src-*/build-release so that CMake looks again, and rerun."
elif [ -z "$bullet_best" ]; then
  echo "Bullet ratio left out: $bullet printed no s_per_substep."
else
  printf 'Bullet deformable block: %.4g s per substep (best of %d); Bullet time / ours per substep, block:\n' \
    "$bullet_best" "$rounds"
  for workers in 1 8; do
    for side in old new; do
      rate="${best[$side block $workers]:-}"
      [ -n "$rate" ] || continue
      printf '  %s, workers %d: %s\n' "$side" "$workers" \
        "$(awk -v s="$bullet_best" -v r="$rate" 'BEGIN { printf "%.2fx", s * r }')"
    done
  done
fi
if [ "$faults" -gt 0 ]; then
  echo "HASH FAULTS in $faults row(s): see the flags above"
  exit 1
fi
