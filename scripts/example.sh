#!/usr/bin/env bash
# Builds the library and runs the example host program. Extra arguments go to the example.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs="$(nproc 2>/dev/null || echo 2)"
cmake -S . -B build-example -DVOSSIC_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-example -j "$jobs" --target vossic_example
./build-example/examples/vossic_example "$@"
