#!/usr/bin/python3
"""Writes IMAGE/accel: kvm when KVM runs the guest's kernel up to its init here, else tcg. A KVM
that cannot run a stock kernel (a nested one that fails on its instructions) hangs instead of
failing, so the probe has a deadline; it is made once per kernel.

  accel_probe.py IMAGE
"""
import os
import subprocess
import sys

# Under KVM the kernel reaches its init in one or two seconds.
PROBE_S = 20

image = sys.argv[1]
stamp = os.path.join(image, "accel")
kernel = open(os.path.join(image, "tree", ".kernel")).read().strip()
if os.path.exists(stamp) and open(stamp).read().split()[1:] == [kernel]:
    sys.exit(0)

found = "tcg"
if os.access("/dev/kvm", os.R_OK | os.W_OK):
    command = ["qemu-system-x86_64", "-accel", "kvm", "-cpu", "host", "-machine", "q35", "-smp", "2", "-m", "1024",
               "-nographic", "-no-reboot", "-nodefaults", "-serial", "stdio", "-monitor", "none",
               "-kernel", os.path.join(image, "vmlinux"), "-initrd", os.path.join(image, "initramfs.gz"),
               "-append", "console=ttyS0 panic=-1 quiet loglevel=3 radiolet.probe"]
    try:
        out = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, timeout=PROBE_S).stdout
        if b"probe reached init" in out:
            found = "kvm"
    except subprocess.TimeoutExpired:
        pass
print(f"stack: the guest runs on {found} here")
with open(stamp, "w") as f:
    f.write(f"{found} {kernel}\n")
