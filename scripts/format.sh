#!/usr/bin/env bash
# Brings every C++ file of the tree to the house style (.clang-format), or with --check only says
# which files differ from it and fails. One clang-format version for everyone: others format differently.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

formatter=$(command -v clang-format-14 || true)
if [ -z "$formatter" ]; then
  echo "format: clang-format-14 is not installed (scripts/install-deps.sh installs it)" >&2
  exit 1
fi

# Tracked files and new ones not yet added, so a check before committing sees them too.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' '*.inc' | sort -u)
else
  # An unpacked source tree: only the source folders, never a build directory beside them.
  mapfile -t files < <(find app ui monitor radio platform tools tests bench \( -name '*.cpp' -o -name '*.h' -o -name '*.inc' \) -type f -print 2>/dev/null | sort)
fi
# Files deleted in the work tree but still in the index are nothing to format.
present=()
for f in "${files[@]}"; do
  [ -f "$f" ] && present+=("$f")
done
if [ ${#present[@]} -eq 0 ]; then
  echo "format: found no C++ files under $root" >&2
  exit 1
fi

if [ "${1:-}" = "--check" ]; then
  if ! "$formatter" --dry-run -Werror "${present[@]}"; then
    echo "format: the files above differ from .clang-format; run 'make format'" >&2
    exit 1
  fi
  echo "format: ${#present[@]} files follow .clang-format"
else
  "$formatter" -i "${present[@]}"
fi
