#!/usr/bin/env bash
# Builds the Debian package as a fresh machine would: in a minimal Debian chroot (debootstrap
# --variant=minbase, of the release this machine runs) that gets only make and what `make deb`
# itself installs (scripts/install-deps.sh build package), then installs the package there,
# runs radiolet-radio from it and removes it. The chroot's commands get a clean environment,
# nothing of the caller's. Needs root and the Debian mirror this machine's apt uses; takes a few
# minutes, so it is not part of `make test`.
#   scripts/fresh-deb-check.sh        JOBS=N sets the build's parallelism (default: nproc)
# One line per step; the steps' output goes to build/log/fresh-deb-check*.log (V=1 shows it).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/step.sh"
log_dir=${RADIOLET_LOG_DIR:-$root/build/log}
jobs=${JOBS:-$(nproc)}
if [ "$(id -u)" -ne 0 ]; then
  echo "fresh-deb-check: needs root (debootstrap and chroot)" >&2
  exit 2
fi
if ! command -v debootstrap >/dev/null; then
  step "$log_dir/fresh-deb-check.log" "fresh-deb-check: installing debootstrap" \
    env DEBIAN_FRONTEND=noninteractive apt-get install -y -o DPkg::Lock::Timeout=900 --no-install-recommends debootstrap
fi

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
step "$log_dir/fresh-deb-check.log" "fresh-deb-check: debootstrap $VERSION_CODENAME from $mirror" \
  debootstrap --variant=minbase "$VERSION_CODENAME" "$chroot_dir" "$mirror"
cp /etc/resolv.conf "$chroot_dir/etc/resolv.conf"
mount -t proc proc "$chroot_dir/proc"
mount --bind /dev "$chroot_dir/dev"
mkdir "$chroot_dir/root/radiolet"
(cd "$root" && git ls-files -z --cached --others --exclude-standard |
  tar --null --ignore-failed-read -T - -cf - 2>/dev/null) | tar -xf - -C "$chroot_dir/root/radiolet"
echo "fresh-deb-check: chroot ready after $(($(date +%s) - start)) s"

# In the chroot: the same one line per step, the logs under the copy's build/log/.
status=0
chroot "$chroot_dir" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
  DEBIAN_FRONTEND=noninteractive V="${V:-0}" JOBS="$jobs" /bin/bash -euo pipefail -c '
  cd /root/radiolet
  . scripts/step.sh
  log=build/log/fresh-deb-check.log
  step $log "fresh-deb-check: installing make" \
    sh -c "apt-get update && apt-get install -y --no-install-recommends make"
  make deb JOBS=$JOBS
  for p in libgtest-dev xvfb python3-dbusmock; do
    if dpkg-query -W -f="\${db:Status-Status}" $p 2>/dev/null | grep -q installed; then
      echo "fresh-deb-check: the build brought the test package $p" >&2
      exit 1
    fi
  done
  ls build/radiolet_*.dsc build/radiolet_*.debian.tar.xz build/radiolet_*.orig.tar.gz >/dev/null
  step $log "fresh-deb-check: lintian --pedantic on the .changes" \
    lintian --pedantic --display-info --fail-on error,warning,info,pedantic build/radiolet_*.changes
  step $log "fresh-deb-check: installing the package" \
    sh -c "apt-get install -y --no-install-recommends ./build/radiolet_*.deb"
  radiolet-radio --version
  sim=$(mktemp -d)
  RADIOLET_RADIO=sim RADIOLET_SIM_DIR=$sim radiolet-radio status
  step $log "fresh-deb-check: removing it" apt-get remove -y radiolet
' || status=$?
if [ "$status" -ne 0 ]; then
  echo "fresh-deb-check: failed (exit $status)" >&2
  exit "$status"
fi
echo "fresh-deb-check: passed in $(($(date +%s) - start)) s"
