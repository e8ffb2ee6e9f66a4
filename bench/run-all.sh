#!/usr/bin/env bash
# Runs every benchmark in BUILD/bench/bin in name order; each prints its figure, its baseline and the ratio.
set -euo pipefail
build=${1:-build}
dir="$build/bench/bin"
[ -d "$dir" ] || { echo "run-all: no benchmarks in $dir" >&2; exit 1; }
status=0
for b in "$dir"/*; do
  [ -f "$b" ] || continue
  if [ ! -x "$b" ]; then
    # A benchmark that cannot be started is one that silently stops being measured: say so.
    echo "run-all: $(basename "$b") is not executable" >&2
    status=1
    continue
  fi
  echo "== $(basename "$b")"
  RADIOLET_BUILD="$build" "$b" || { echo "run-all: $(basename "$b") failed" >&2; status=1; }
done
exit $status
