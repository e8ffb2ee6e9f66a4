#!/usr/bin/env bash
# Builds the Debian source and binary packages as a packager does from a release: the release
# tarball (scripts/dist.sh) becomes the orig tarball, its unpacked copy gets the debian/ folder
# of the tree (the files git tracks), dpkg-buildpackage -us -uc builds there, and everything the .changes names is left in OUT
# (build/ by default): radiolet_VERSION-REVISION_ARCH.deb, its -dbgsym package, the .dsc, the
# .debian.tar.xz, the orig tarball, the .buildinfo and the .changes.
#   scripts/build-deb.sh [OUT]      JOBS=N sets the build's parallelism (default: nproc);
#                                   the build's output goes to OUT/log/deb.log (V=1 shows it)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/step.sh"
mkdir -p "${1:-build}"
out=$(cd "${1:-build}" && pwd)
jobs=${JOBS:-$(nproc)}

tarball=$(bash "$root/scripts/dist.sh" "$out")
echo "build-deb: release tarball ${tarball#"$PWD"/}"
name=$(basename "$tarball" .tar.gz)
version=${name#radiolet-}

scratch=$(mktemp -d "${TMPDIR:-/tmp}/radiolet-deb-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cp "$tarball" "$scratch/radiolet_$version.orig.tar.gz"
tar -xzf "$tarball" -C "$scratch"
src="$scratch/$name"
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$root" && git ls-files -z --cached -- debian | tar --null --ignore-failed-read -T - -cf - 2>/dev/null) |
    tar -xf - -C "$src"
else
  cp -R "$root/debian" "$src/"
fi

debian_version=$(cd "$src" && dpkg-parsechangelog -SVersion)
if [ "${debian_version%-*}" != "$version" ]; then
  echo "build-deb: debian/changelog is at $debian_version, project() at $version" >&2
  exit 1
fi

build() (
  cd "$src" && DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }parallel=$jobs" dpkg-buildpackage -us -uc
)
step "$out/log/deb.log" "build-deb: dpkg-buildpackage -us -uc (source and binary)" build

arch=$(dpkg --print-architecture)
changes="$scratch/radiolet_${debian_version}_$arch.changes"
if [ ! -f "$changes" ]; then
  echo "build-deb: dpkg-buildpackage left no $(basename "$changes")" >&2
  exit 1
fi
# The files of the upload, as the .changes lists them (Files: lines are MD5 SIZE SECTION PRIORITY NAME).
mapfile -t files < <(awk '/^Files:/ { on = 1; next } on && /^ / { print $5; next } { on = 0 }' "$changes")
rm -f "$out"/radiolet_*.deb "$out"/radiolet-dbgsym_* "$out"/radiolet_*.dsc "$out"/radiolet_*.debian.tar.* \
  "$out"/radiolet_*.orig.tar.* "$out"/radiolet_*.buildinfo "$out"/radiolet_*.changes
for f in "${files[@]}"; do
  cp "$scratch/$f" "$out/"
done
cp "$changes" "$out/"
echo "build-deb: ${out#"$PWD"/}/radiolet_${debian_version}_$arch.deb and the source package radiolet_$debian_version.dsc"
