#!/usr/bin/env bash
# Builds the Debian package as a fresh machine would: in a minimal Debian chroot (debootstrap
# --variant=minbase, of the release this machine runs) that gets only make and what `make deb`
# itself installs (scripts/install-deps.sh build package), then installs the package there,
# runs radiolet-radio from it and removes it. Needs root and the Debian mirror this machine's
# apt uses; takes a few minutes, so it is not part of `make test`.
#   scripts/fresh-deb-check.sh        JOBS=N sets the build's parallelism (default: nproc)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${JOBS:-$(nproc)}
if [ "$(id -u)" -ne 0 ]; then
  echo "fresh-deb-check: needs root (debootstrap and chroot)" >&2
  exit 2
fi
command -v debootstrap >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
  -o DPkg::Lock::Timeout=900 --no-install-recommends debootstrap

# The mirror and release this machine's own apt uses.
. /etc/os-release
mirror=$(sed -n 's/^URIs:[[:space:]]*\([^[:space:]]*\).*/\1/p' /etc/apt/sources.list.d/*.sources 2>/dev/null |
  grep -v security | head -n 1)
if [ -z "$mirror" ]; then
  mirror=$(awk '$1 == "deb" && $2 !~ /security/ { print $2; exit }' /etc/apt/sources.list 2>/dev/null)
fi
if [ -z "$mirror" ]; then
  echo "fresh-deb-check: no Debian mirror found in this machine's apt sources" >&2
  exit 1
fi

chroot_dir=$(mktemp -d "${TMPDIR:-/tmp}/radiolet-fresh-XXXXXX")
cleanup() {
  umount "$chroot_dir/proc" 2>/dev/null || true
  umount "$chroot_dir/dev" 2>/dev/null || true
  rm -rf --one-file-system "$chroot_dir"
}
trap cleanup EXIT

start=$(date +%s)
debootstrap --variant=minbase "$VERSION_CODENAME" "$chroot_dir" "$mirror" >/dev/null
cp /etc/resolv.conf "$chroot_dir/etc/resolv.conf"
mount -t proc proc "$chroot_dir/proc"
mount --bind /dev "$chroot_dir/dev"
mkdir "$chroot_dir/root/radiolet"
(cd "$root" && git ls-files -z --cached --others --exclude-standard |
  tar --null --ignore-failed-read -T - -cf - 2>/dev/null) | tar -xf - -C "$chroot_dir/root/radiolet"
echo "fresh-deb-check: chroot ready after $(($(date +%s) - start)) s"

chroot "$chroot_dir" /bin/bash -euo pipefail -c "
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends make >/dev/null
  cd /root/radiolet
  make deb JOBS=$jobs
  for p in libgtest-dev xvfb python3-dbusmock; do
    if dpkg-query -W -f='\${db:Status-Status}' \$p 2>/dev/null | grep -q installed; then
      echo \"fresh-deb-check: the build brought the test package \$p\" >&2
      exit 1
    fi
  done
  lintian --fail-on error,warning build/radiolet_*.deb
  apt-get install -y -qq --no-install-recommends ./build/radiolet_*.deb >/dev/null
  radiolet-radio --version
  sim=\$(mktemp -d)
  RADIOLET_RADIO=sim RADIOLET_SIM_DIR=\$sim radiolet-radio status
  apt-get remove -y -qq radiolet >/dev/null
"
echo "fresh-deb-check: passed in $(($(date +%s) - start)) s"
