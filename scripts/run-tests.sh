#!/usr/bin/env bash
# Runs the suite with ctest: a line per test as it ends, and the summary. ctest's "Start" lines
# and the dots that pad the names to the longest one are left out (V=1 keeps them); a failing
# test's own output is shown.
#   scripts/run-tests.sh BUILD JOBS [CTEST ARGUMENTS...]
set -euo pipefail
build=$1
jobs=$2
shift 2
cd "$build"
# The tests run as from a shell, not as part of the make that started them: a test that runs make
# itself must not inherit this make's command-line variables (SANITIZE=...) or its job server.
unset MAKEFLAGS MFLAGS MAKELEVEL
if [ "${V:-0}" = 1 ]; then
  exec ctest --output-on-failure -j "$jobs" --timeout 300 "$@"
fi
ctest --output-on-failure -j "$jobs" --timeout 300 "$@" |
  sed -u -E -e '/^ +Start +[0-9]+: /d' -e '/^ *[0-9]+\/[0-9]+ Test +#/ s/ \.{3,} *([^ ])/ \1/'
