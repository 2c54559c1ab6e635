#!/usr/bin/env bash
# Builds the library and runs every test. Usage: scripts/test.sh [build-dir] [extra cmake args...]
# The tree is configured by scripts/configure.sh (default build/, shared with
# scripts/example.sh). VOSSIC_SKIP_LABELS (a ctest label pattern, e.g. "soak")
# leaves those tests out.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
shift || true
jobs="$(nproc 2>/dev/null || echo 2)"
start=$SECONDS
bash scripts/configure.sh "$build" "$@"
cmake --build "$build" -j "$jobs"
echo "test.sh: configuring and building $build took $((SECONDS - start)) s"
start=$SECONDS
skip=()
if [[ -n "${VOSSIC_SKIP_LABELS:-}" ]]; then skip=(-LE "$VOSSIC_SKIP_LABELS"); fi
ctest --test-dir "$build" --output-on-failure -j "$jobs" "${skip[@]}"
echo "test.sh: running the tests took $((SECONDS - start)) s"
