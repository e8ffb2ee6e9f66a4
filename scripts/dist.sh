#!/usr/bin/env bash
# Writes the release tarball, OUT/radiolet-VERSION.tar.gz (OUT: build/ by default), from the
# files git tracks, as they are in the work tree, but for debian/: the packaging is not part of
# the release, it goes into the Debian source package's own tarball. The same tree gives the same bytes: the files
# in name order, owned by root, with normalised modes and the last commit's time; gzip keeps no
# name or time of its own. Outside a git checkout (an unpacked tarball), every file but build
# output goes in, dated by debian/changelog's newest entry.
#   scripts/dist.sh [OUT]          prints the tarball's path
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "${1:-build}"
out=$(cd "${1:-build}" && pwd)

version=$(sed -n 's/^project(radiolet VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
if [ -z "$version" ]; then
  echo "dist: no version in project() of $root/CMakeLists.txt" >&2
  exit 1
fi
name="radiolet-$version"

list=$(mktemp)
trap 'rm -f "$list" "$out/.$name.tar.gz.part"' EXIT
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  epoch=$(git -C "$root" log -1 --format=%ct)
  # A tracked file deleted in the work tree is not released.
  (cd "$root" && git ls-files -z --cached -- . ':!:debian' | while IFS= read -r -d '' f; do
    if [ -e "$f" ] || [ -L "$f" ]; then printf '%s\0' "$f"; fi
  done) >"$list"
else
  epoch=$(date -d "$(sed -n 's/^ -- .*>  //p' "$root/debian/changelog" | head -n 1)" +%s)
  (cd "$root" && find . \( -path ./build -o -path './build-*' -o -path './obj-*' -o -path ./.git -o -path ./debian \) -prune \
    -o \( -type f -o -type l \) -printf '%P\0') >"$list"
fi
if [ ! -s "$list" ]; then
  echo "dist: no files to release in $root" >&2
  exit 1
fi

# Name order of the bytes, whatever the locale; symbolic links keep their targets as written.
LC_ALL=C sort -z -o "$list" "$list"
tar -C "$root" --null --no-recursion -T "$list" -c --format=gnu \
  --owner=0 --group=0 --numeric-owner --mode='u+rw,go+r,go-w' --mtime="@$epoch" \
  --transform="s,^,$name/,S" |
  gzip -9 -n >"$out/.$name.tar.gz.part"
mv "$out/.$name.tar.gz.part" "$out/$name.tar.gz"
echo "$out/$name.tar.gz"
