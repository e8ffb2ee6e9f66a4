#!/usr/bin/env bash
# Builds the Debian package (dpkg-buildpackage -b -us -uc) in a scratch copy of the tree: the
# files git tracks or would track, so nothing built or left in the work tree gets in. The
# package, radiolet_VERSION-REVISION_ARCH.deb, is left in the folder named (build/ by default).
#   scripts/build-deb.sh [OUT]      JOBS=N sets the build's parallelism (default: nproc)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "${1:-build}"
out=$(cd "${1:-build}" && pwd)
jobs=${JOBS:-$(nproc)}

scratch=$(mktemp -d "${TMPDIR:-/tmp}/radiolet-deb-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
src="$scratch/radiolet"
mkdir "$src"
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  # Tracked files deleted in the work tree are skipped (--ignore-failed-read).
  (cd "$root" && git ls-files -z --cached --others --exclude-standard |
    tar --null --ignore-failed-read -T - -cf - 2>/dev/null) | tar -xf - -C "$src"
else
  tar -C "$root" --exclude=./build --exclude='./build-*' --exclude=./obj-* -cf - . | tar -xf - -C "$src"
fi

(cd "$src" && DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }parallel=$jobs" \
  dpkg-buildpackage -b -us -uc)

shopt -s nullglob
debs=("$scratch"/radiolet_*.deb)
if [ ${#debs[@]} -ne 1 ]; then
  echo "build-deb: expected one radiolet_*.deb, found ${#debs[@]}" >&2
  exit 1
fi
rm -f "$out"/radiolet_*.deb
cp "${debs[0]}" "$out/"
echo "build-deb: $out/$(basename "${debs[0]}")"
