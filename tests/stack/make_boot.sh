#!/usr/bin/env bash
# The guest's boot files, made from the tree that guest_packages.sh unpacked into OUT/tree:
#   OUT/vmlinux        the kernel uncompressed (it boots faster under emulation than the bzImage)
#   OUT/initramfs.gz   busybox, the modules the guest loads before anything else (9p over virtio,
#                      overlay, rfkill, bluetooth, hci_vhci, bnep, and the crypto that bluetoothd
#                      asks for at its start, in the order modprobe gives) and initramfs_init.sh
#                      as /init
# Made again only when the kernel, busybox, the init or this script changed.   make_boot.sh OUT
set -euo pipefail
out=$1
here=$(cd "$(dirname "$0")" && pwd)
tree="$out/tree"
version=$(cat "$tree/.kernel")
stamp="$version $(sha1sum "$here/initramfs_init.sh" "$here/make_boot.sh" /bin/busybox | cut -c1-40 | tr '\n' ' ')"
if [ -f "$out/boot.stamp" ] && [ "$(cat "$out/boot.stamp")" = "$stamp" ]; then
  exit 0
fi

# The bzImage is a small decompressor with the xz-compressed kernel inside it.
/usr/bin/python3 - "$tree/boot/vmlinuz-$version" "$out/vmlinux" <<'PY'
import lzma, sys
image = open(sys.argv[1], "rb").read()
start = image.find(b"\xfd7zXZ\x00")
if start < 0:
    sys.exit("make_boot: no xz stream in " + sys.argv[1])
kernel = lzma.LZMADecompressor(lzma.FORMAT_XZ).decompress(image[start:])
if kernel[:4] != b"\x7fELF":
    sys.exit("make_boot: the kernel in " + sys.argv[1] + " is not an ELF image")
open(sys.argv[2], "wb").write(kernel)
PY

work="$out/initramfs"
rm -rf "$work"
mkdir -p "$work/bin" "$work/modules" "$work/proc" "$work/sys" "$work/dev" "$work/host" "$work/new" "$work/results"
cp /bin/busybox "$work/bin/busybox"
cp "$here/initramfs_init.sh" "$work/init"
chmod 0755 "$work/init"
: >"$work/modules/order"
# bluetoothd's AF_ALG crypto would otherwise be loaded by the kernel from the 9p share while btvirt's
# controller is being set up, and the setup's first command times out under emulation.
for module in virtio_pci 9pnet_virtio 9p overlay rfkill hci_vhci bnep af_alg algif_hash algif_skcipher cmac ecb; do
  modprobe -d "$tree/usr" -S "$version" --show-depends "$module" | awk '$1 == "insmod" { print $2 }'
done | awk '!seen[$0]++' | while read -r path; do
  cp "$path" "$work/modules/"
  basename "$path" >>"$work/modules/order"
done
(cd "$work" && find . | /bin/busybox cpio -o -H newc 2>/dev/null) | gzip -1 >"$out/initramfs.gz"
echo "$stamp" >"$out/boot.stamp"
