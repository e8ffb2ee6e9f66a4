#!/bin/busybox sh
# The guest's first process: loads the modules it carries, puts the guest tree (bluez and the
# kernel's modules) and a tmpfs over this machine's root, shared read-only, mounts the run's own
# folder writable at the same path as on the host, and hands over to the stage named on the
# kernel's command line (radiolet.stage=PATH radiolet.results=PATH), or powers off at once for
# radiolet.probe (the check that this accelerator can run the kernel).
/bin/busybox --install -s /bin
export PATH=/bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev

arg() { tr ' ' '\n' </proc/cmdline | sed -n "s/^radiolet\.$1=//p"; }
fail() {
  echo "radiolet-guest: $*" >/dev/console
  echo o >/proc/sysrq-trigger
}

results=$(arg results)
stage=$(arg stage)
if grep -q 'radiolet\.probe' /proc/cmdline; then
  echo "radiolet-guest: probe reached init" >/dev/console
  echo o >/proc/sysrq-trigger
fi

while read -r module; do
  insmod "/modules/$module" || fail "insmod $module failed"
done </modules/order

opts=trans=virtio,version=9p2000.L,msize=512000
mount -t 9p -o "$opts,ro,cache=loose" hostroot /host || fail "cannot mount this machine's root"
mkdir -p /tree
mount -t 9p -o "$opts,ro,cache=loose" guesttree /tree || fail "cannot mount the guest tree"
mount -t tmpfs -o size=256m tmpfs /new || fail "cannot mount the tmpfs"
mkdir -p /new/upper /new/work /new/root
mount -t overlay -o lowerdir=/tree:/host,upperdir=/new/upper,workdir=/new/work overlay /new/root ||
  fail "cannot mount the overlay"
mount -t 9p -o "$opts,cache=none" results "/new/root$results" || fail "cannot mount the results at $results"
mount --move /dev /new/root/dev
mount --move /proc /new/root/proc
mount --move /sys /new/root/sys
exec switch_root /new/root /usr/bin/python3 "$stage" "$results"
