#!/usr/bin/env bash
# Runs a command as root in a root that is thrown away when it ends: this machine's own / seen
# through an overlay whose upper layer is a tmpfs, in a private mount namespace and a PID
# namespace of its own. Whatever the command installs or removes lands in the tmpfs; the
# machine's files, its dpkg database included, are never written. When the command ends, every
# process it left is killed with the namespace and the mounts go with them.
#   throwaway_root.sh [--bind DIR]... [--bind-ro DIR]... [--copy FILE]... -- COMMAND...
#     --bind DIR      DIR of this machine, writable at the same path inside (for results)
#     --bind-ro DIR   the same, read-only (the source tree)
#     --copy FILE     FILE copied into the root's /tmp/ (a package to install)
# The command gets a clean environment: PATH, HOME=/root, LANG=C.UTF-8 and nothing else.
# Needs root, unshare(1) and overlayfs.
set -euo pipefail

if [ "$(id -u)" -ne 0 ]; then
  echo "throwaway_root: needs root (mount namespaces, overlayfs, chroot)" >&2
  exit 2
fi

if [ "${1:-}" != --inside ]; then
  # The mount point lives on this machine's /tmp while the namespace lasts; the namespace's own
  # mounts on it are never seen out here.
  top=$(mktemp -d "/tmp/radiolet-root-XXXXXX")
  trap 'rmdir "$top"' EXIT
  # --kill-child: if unshare is killed (with this script's process group, at a test's timeout),
  # the namespace dies with it.
  status=0
  unshare --mount --propagation private --pid --fork --kill-child -- "$0" --inside "$top" "$@" || status=$?
  exit "$status"
fi

shift
top=$1
shift
binds=()
read_only=()
copies=()
while [ $# -gt 0 ]; do
  case "$1" in
    --bind) binds+=("$(realpath "$2")"); shift 2 ;;
    --bind-ro) read_only+=("$(realpath "$2")"); shift 2 ;;
    --copy) copies+=("$2"); shift 2 ;;
    --) shift; break ;;
    *) echo "throwaway_root: unknown option $1" >&2; exit 2 ;;
  esac
done
if [ $# -eq 0 ]; then
  echo "throwaway_root: no command given" >&2
  exit 2
fi

mount -t tmpfs -o mode=0755 radiolet-throwaway "$top"
mkdir "$top/upper" "$top/work" "$top/root"
root="$top/root"
if ! mount -t overlay overlay -o "lowerdir=/,upperdir=$top/upper,workdir=$top/work" "$root"; then
  echo "throwaway_root: no overlay of / could be mounted (overlayfs missing?)" >&2
  exit 1
fi
# The namespace's own processes in /proc; the machine's devices, but a /dev/shm, /tmp and /run
# of the root's own.
mount -t proc proc "$root/proc"
mount --rbind /sys "$root/sys"
mount --rbind /dev "$root/dev"
mount -t tmpfs -o mode=1777 shm "$root/dev/shm"
mount -t tmpfs -o mode=1777 tmp "$root/tmp"
mount -t tmpfs -o mode=0755 run "$root/run"
mkdir -p "$root/run/lock" && chmod 1777 "$root/run/lock"

bind() {
  mkdir -p "$root$1"
  mount --rbind "$1" "$root$1"
}
# Read-only ones first: a writable folder inside the source tree (its build folder) stays writable.
for dir in "${read_only[@]}"; do
  bind "$dir"
  mount -o remount,bind,ro "$root$dir"
done
for dir in "${binds[@]}"; do
  bind "$dir"
done
for file in "${copies[@]}"; do
  cp "$file" "$root/tmp/"
done

# Not exec: this shell stays the namespace's first process, so everything ends when it does.
status=0
chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  HOME=/root LANG=C.UTF-8 "$@" || status=$?
exit "$status"
