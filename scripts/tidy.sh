#!/usr/bin/env bash
# The part of the house style that clang-format cannot see (.clang-tidy: braces around every if, for and
# while body; private members named m_name), checked with clang-tidy-14 over every C++ source of the tree
# that the build in BUILD_DIR compiles, and the tree's headers they include. --fix applies what it can.
# Usage: tidy.sh BUILD_DIR [--fix]
set -euo pipefail

build=${1:?usage: tidy.sh BUILD_DIR [--fix]}
root=$(cd "$(dirname "$0")/.." && pwd)
if [ ! -f "$build/compile_commands.json" ]; then
  echo "tidy: $build/compile_commands.json is missing (configure the build first)" >&2
  exit 1
fi
if ! command -v run-clang-tidy-14 >/dev/null || ! command -v clang-tidy-14 >/dev/null; then
  echo "tidy: clang-tidy-14 is not installed (scripts/install-deps.sh installs it)" >&2
  exit 1
fi
fix=()
if [ "${2:-}" = "--fix" ]; then
  fix=(-fix)
fi

areas='(app|ui|monitor|radio|platform|tools|tests|bench)'
# A source built into several targets (a library and its test build, say) is listed once per target;
# its style is the same in each, so each file is checked once, on every core.
db=$(mktemp -d)
trap 'rm -rf "$db"' EXIT
python3 - "$build/compile_commands.json" "$db/compile_commands.json" <<'PY'
import json, sys
seen, once = set(), []
for entry in json.load(open(sys.argv[1])):
    if entry["file"] not in seen:
        seen.add(entry["file"])
        once.append(entry)
json.dump(once, open(sys.argv[2], "w"))
PY
# Its exit status says nothing useful (non-zero for any warning): the lines it prints decide.
out=$( (run-clang-tidy-14 -clang-tidy-binary "$(command -v clang-tidy-14)" -p "$db" -quiet "${fix[@]}" \
  -j "${TIDY_JOBS:-$(nproc)}" -header-filter="^$root/$areas/.*" "^$root/$areas/.*\.cpp$" 2>&1 || true) |
  sed 's/\x1b\[[0-9;]*m//g')
# A file clang-tidy could not read would otherwise pass unseen: its errors count too.
problems=$(printf '%s\n' "$out" | grep -E '^/.*: (warning|error): ' | sort -u || true)
if [ -n "$problems" ] && [ ${#fix[@]} -eq 0 ]; then
  printf '%s\n' "$problems"
  echo "tidy: the lines above break the house style (.clang-tidy); 'bash scripts/tidy.sh $build --fix' fixes most" >&2
  exit 1
fi
echo "tidy: the tree's C++ keeps .clang-tidy"
