#!/usr/bin/env bash
# Builds the library and runs every test. Usage: scripts/test.sh [build-dir] [extra cmake args...]
# VOSSIC_SKIP_LABELS (a ctest label pattern, e.g. "soak") leaves those tests out.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build="${1:-build}"
shift || true
jobs="$(nproc 2>/dev/null || echo 2)"
# Release unless the caller names a build type: the tests need no debug
# information, which takes half the build's time.
cmake -S . -B "$build" -DVOSSIC_BUILD_TESTS=ON -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
cmake --build "$build" -j "$jobs"
skip=()
if [[ -n "${VOSSIC_SKIP_LABELS:-}" ]]; then skip=(-LE "$VOSSIC_SKIP_LABELS"); fi
ctest --test-dir "$build" --output-on-failure -j "$jobs" "${skip[@]}"
