#!/usr/bin/env bash
# The guest's own packages, never installed on this machine: Debian's kernel (the one that
# linux-image-amd64 names), bluez (bluetoothd, bluetoothctl, btmgmt) and bluez-test-tools (btvirt),
# downloaded with apt-get into OUT/debs and unpacked into OUT/tree, laid out as a merged /usr so that
# the guest can put the tree over this machine's root as an overlay layer. Kept while the versions
# hold.   guest_packages.sh OUT
set -euo pipefail
out=$1
mkdir -p "$out/debs"

kernel=$(apt-cache depends linux-image-amd64 2>/dev/null | awk '/Depends: linux-image-[0-9]/ { print $2; exit }')
if [ -z "$kernel" ]; then
  # A fresh machine may have no package lists yet.
  apt-get update -o DPkg::Lock::Timeout=900 -qq
  kernel=$(apt-cache depends linux-image-amd64 | awk '/Depends: linux-image-[0-9]/ { print $2; exit }')
fi
packages=("$kernel" bluez bluez-test-tools)
wanted=$(for p in "${packages[@]}"; do apt-cache policy "$p" | awk -v p="$p" '/Candidate:/ { print p "=" $2 }'; done)
if [ -f "$out/tree/.packages" ] && [ "$(cat "$out/tree/.packages")" = "$wanted" ]; then
  exit 0
fi

rm -rf "$out/debs"/*.deb "$out/tree"
# apt-get download writes into the current folder; its _apt sandbox cannot reach a build folder.
(cd "$out/debs" && apt-get download -o APT::Sandbox::User=root -qq "${packages[@]}")
mkdir -p "$out/tree/usr"
for deb in "$out/debs"/*.deb; do
  dpkg-deb -x "$deb" "$out/tree"
done
# This machine's /bin, /sbin and /lib are links into /usr: a real folder of the same name in an
# upper layer would hide all of /usr/lib behind it.
for top in bin sbin lib; do
  if [ -d "$out/tree/$top" ] && [ ! -L "$out/tree/$top" ]; then
    mkdir -p "$out/tree/usr/$top"
    cp -a "$out/tree/$top/." "$out/tree/usr/$top/"
    rm -rf "${out:?}/tree/$top"
  fi
done
# The packages are not needed once unpacked.
rm -f "$out/debs"/*.deb
version=${kernel#linux-image-}
depmod -b "$out/tree/usr" "$version"
echo "$version" >"$out/tree/.kernel"
echo "$wanted" >"$out/tree/.packages"
