#!/usr/bin/env bash
# Runs a benchmark command and puts what it prints into bench/README.md as
# that benchmark's table of today's figures, between the lines
# `<!-- figures NAME -->` and `<!-- end figures NAME -->`, headed by the
# commit, the date, the processor count and the load average before and
# after the run (the machine may be shared: read ratios measured in one run).
# Output whose lines start with `|` is kept as a Markdown table; anything
# else is kept as printed, in a text block.
# Usage: scripts/bench-table.sh NAME 'COMMAND [| FILTER]'
#   e.g. scripts/bench-table.sh autocage 'for a in "sphere 32 300" "torus 32 300"; do
#          build-bench/bench/vossic_bench_autocage $a; done'
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -ne 2 ]; then
  sed -n '2,12p' "$0" >&2
  exit 2
fi
name="$1"
command="$2"
readme="bench/README.md"
begin="<!-- figures $name -->"
end="<!-- end figures $name -->"
grep -qxF "$begin" "$readme" && grep -qxF "$end" "$readme" ||
  { echo "$readme has no lines '$begin' and '$end'" >&2; exit 2; }

load_before="$(cut -d' ' -f1-3 /proc/loadavg)"
output="$(bash -c "$command")"
load_after="$(cut -d' ' -f1-3 /proc/loadavg)"
commit="$(git rev-parse --short HEAD)"
git diff --quiet HEAD -- core ffi include bench || commit="$commit with uncommitted changes"

table="$(mktemp)"
trap 'rm -f "$table"' EXIT
{
  echo "Commit \`$commit\`, $(date -u '+%d %b %Y %H:%M UTC'), $(nproc) processors, load average $load_before before and $load_after after; \`$command\`:"
  echo
  if [ "$(printf '%s\n' "$output" | grep -cv '^|')" -eq 0 ]; then
    printf '%s\n' "$output"
  else
    echo '```text'
    printf '%s\n' "$output"
    echo '```'
  fi
} >"$table"

# Everything outside the markers stays as it is.
awk -v begin="$begin" -v end="$end" -v table="$table" '
  $0 == begin { print; while ((getline line < table) > 0) print line; skipping = 1; next }
  $0 == end { skipping = 0 }
  !skipping { print }
' "$readme" >"$readme.new"
mv "$readme.new" "$readme"
echo "updated the figures of $name in $readme"
