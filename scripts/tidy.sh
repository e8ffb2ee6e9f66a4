#!/usr/bin/env bash
# The part of the house style that clang-format cannot see: braces around every if, else, for and while
# body, and private and protected members named m_name (.clang-tidy, tests/.clang-tidy). Checked over every
# C++ source of the tree that the build in BUILD_DIR compiles, and the tree's headers they include, by the
# build's own checker (tests/style/HouseRules.h), which parses no function body of any other header.
# --fix has clang-tidy-14 (with the same rules from .clang-tidy) add the braces and rename what it can.
# Usage: tidy.sh BUILD_DIR [--fix]
set -euo pipefail

build=${1:?usage: tidy.sh BUILD_DIR [--fix]}
root=$(cd "$(dirname "$0")/.." && pwd)
if [ ! -f "$build/compile_commands.json" ]; then
  echo "tidy: $build/compile_commands.json is missing (configure the build first)" >&2
  exit 1
fi
areas=(app ui monitor radio platform tools tests bench)

if [ "${2:-}" = "--fix" ]; then
  if ! command -v run-clang-tidy-14 >/dev/null || ! command -v clang-tidy-14 >/dev/null; then
    echo "tidy: clang-tidy-14 is not installed (scripts/install-deps.sh installs it)" >&2
    exit 1
  fi
  pattern="^$root/($(IFS='|'; echo "${areas[*]}"))/.*"
  # A source built into several targets is listed once per target: fixed twice, it would get two
  # pairs of braces. Each file goes once.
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
  # Its exit status says nothing useful (non-zero for any warning it could not fix).
  run-clang-tidy-14 -clang-tidy-binary "$(command -v clang-tidy-14)" -p "$db" -quiet -fix \
    -j "${TIDY_JOBS:-$(nproc)}" -header-filter="$pattern" "$pattern\.cpp$" >/dev/null 2>&1 || true
  rm -rf "$db"
  trap - EXIT
  exec "$0" "$build"
fi

checker=$build/style_check
if [ ! -x "$checker" ]; then
  echo "tidy: $checker is missing (cmake --build $build --target style_check)" >&2
  exit 1
fi
if ! "$checker" "$build" "$root" -j "${TIDY_JOBS:-$(nproc)}" "${areas[@]}"; then
  echo "tidy: the lines above break the house style; 'bash scripts/tidy.sh $build --fix' fixes most" >&2
  exit 1
fi
