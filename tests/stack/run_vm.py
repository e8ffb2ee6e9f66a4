#!/usr/bin/python3
"""Boots the guest for one group of cases and tells how they went.

  run_vm.py IMAGE RUN GROUP CONFIG [NAME=VALUE...]

IMAGE is the folder guest_packages.sh and make_boot.sh filled; RUN the run's own folder (emptied,
then shared writable with the guest at the same path); GROUP the cases' module in this folder
(cases_GROUP.py); CONFIG plain (bluetoothd as Debian runs it) or experimental (bluetoothd -E);
NAME=VALUE pairs go to the cases (the programs' paths). The guest's console is printed as it comes,
each line with the seconds since qemu started. Exits 0 when every case passed.
"""
import json
import os
import resource
import shutil
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
# Under emulation a boot takes 10-20 s and each case a few; on a machine loaded by parallel builds
# five times that.
DEADLINE_S = 420


def accelerator(image):
    """The accelerator found to run this kernel (accel_probe.py writes it), tcg when none was."""
    try:
        with open(os.path.join(image, "accel")) as f:
            return f.read().split()[0]
    except OSError:
        return "tcg"


def qemu_command(image, run, accel, extra_cmdline=""):
    cpu = ["-accel", "kvm", "-cpu", "host"] if accel == "kvm" else ["-accel", "tcg", "-cpu", "max"]
    tree = os.path.join(image, "tree")
    cmdline = ("console=ttyS0 panic=-1 quiet loglevel=3 cryptomgr.notests=1 "
               f"radiolet.stage={HERE}/guest_pid1.py radiolet.results={run} {extra_cmdline}")

    def share(tag, path, readonly):
        return ["-virtfs", f"local,path={path},mount_tag={tag},security_model=none,multidevs=remap"
                + (",readonly=on" if readonly else "")]

    return (["qemu-system-x86_64", *cpu, "-machine", "q35", "-smp", "2", "-m", "1024",
             "-nographic", "-no-reboot", "-nodefaults", "-serial", "stdio", "-monitor", "none",
             "-kernel", os.path.join(image, "vmlinux"), "-initrd", os.path.join(image, "initramfs.gz"),
             "-append", cmdline]
            + share("hostroot", "/", True) + share("guesttree", tree, True) + share("results", run, False))


def favoured():
    """In qemu's child before exec: a higher scheduling priority where allowed (root). The guest's
    clock is the host's: starved by a loaded machine, its kernel times its controller out (2 s for
    the first command) before btvirt has run at all."""
    try:
        os.setpriority(os.PRIO_PROCESS, 0, -10)
    except OSError:
        pass


def main():
    image, run, group, config = sys.argv[1:5]
    settings = dict(arg.split("=", 1) for arg in sys.argv[5:])
    shutil.rmtree(run, ignore_errors=True)
    os.makedirs(run)
    with open(os.path.join(run, "job.json"), "w") as f:
        # The sanitizers' options reach the programs in the guest.
        env = {k: v for k, v in os.environ.items() if k.endswith("SAN_OPTIONS")}
        json.dump({"group": group, "config": config, "cases": HERE, "settings": settings, "env": env}, f)

    accel = accelerator(image)
    print(f"stack: booting the guest ({accel}) for {group} on bluetoothd {config}", flush=True)
    start = time.monotonic()
    qemu = subprocess.Popen(qemu_command(image, run, accel), stdin=subprocess.DEVNULL, preexec_fn=favoured,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    # A guest that hangs says nothing more: the deadline ends it from aside.
    watchdog = threading.Timer(DEADLINE_S, lambda: (print(f"stack: the guest did not end within {DEADLINE_S} s",
                                                          flush=True), qemu.kill()))
    watchdog.start()
    try:
        for raw in qemu.stdout:
            line = raw.decode("utf-8", "replace").rstrip("\r\n")
            print(f"[{time.monotonic() - start:6.1f}] {line}", flush=True)
    finally:
        watchdog.cancel()
        if qemu.poll() is None:
            qemu.kill()
        qemu.wait()
    # qemu is the only child waited for: the children's peak is its own.
    peak_mb = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss // 1024
    print(f"stack: qemu ran {time.monotonic() - start:.1f} s, resident peak {peak_mb} MB", flush=True)
    return report(run)


def report(run):
    """The guest's verdict (its file 'result': the cases that failed, one a line, then 'done')."""
    try:
        with open(os.path.join(run, "result")) as f:
            lines = f.read().splitlines()
    except OSError:
        print("stack: the guest wrote no result", flush=True)
        return 1
    if not lines or lines[-1] != "done":
        print("stack: the guest's result is incomplete", flush=True)
        return 1
    failed = lines[:-1]
    for name in failed:
        print(f"stack: FAILED {name}", flush=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
