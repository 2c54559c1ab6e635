#!/usr/bin/env bash
# Builds the library and runs an example host program: the falling boxes by
# default, or the one named first (quick_start, embedded_surface,
# surface_to_body). Other arguments go to the example. It builds in the tree
# of the test script (build/, see scripts/configure.sh), only what the example
# needs; BUILD names another tree. Like every script here it runs from the
# repository root, so relative paths in its arguments are taken from there.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD:-build}"
jobs="$(nproc 2>/dev/null || echo 2)"
bash scripts/configure.sh "$build"
program=vossic_example
if [[ $# -gt 0 && "$1" != -* ]]; then
  case "$1" in
    falling_boxes) program=vossic_example ;;
    quick_start) program=vossic_quick_start ;;
    embedded_surface) program=vossic_embedded_surface ;;
    surface_to_body) program=vossic_surface_to_body ;;
    *) echo "error: no example named '$1' (falling_boxes, quick_start, embedded_surface, surface_to_body)" >&2; exit 2 ;;
  esac
  shift
fi
cmake --build "$build" -j "$jobs" --target "$program"
"$build/examples/$program" "$@"
