#!/usr/bin/python3
"""`radiolet-radio status`, a whole process from spawn to exit, against the plainest command that
reads the same adapter (bench/bluetooth/bare_status.c: one GDBus Get of Powered), alternating on
one private system bus with the BlueZ stand-in (python3-dbusmock's bluez5 template, one powered
adapter); medians of RUNS, and the ratio within each pair of back-to-back runs."""

import os
import subprocess
import sys
import tempfile
import shutil
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.realpath(__file__)), "..", "support"))

from paired_runs import alternating, paired  # noqa: E402
from status_paths import BARE_STATUS, E2E_DIR, RADIO_TOOL  # noqa: E402

sys.path.insert(0, E2E_DIR)
from radios import BluezMock  # noqa: E402

RUNS = 41
COMMANDS = (("radiolet-radio status", [RADIO_TOOL, "status"]), ("bare GDBus read", [BARE_STATUS]))


def timed(args, env):
    """ms from spawn to exit of one run, which must succeed and print the radio's state."""
    started = time.clock_gettime_ns(time.CLOCK_MONOTONIC)
    done = subprocess.run(args, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
    ended = time.clock_gettime_ns(time.CLOCK_MONOTONIC)
    if done.returncode != 0 or not done.stdout.strip():
        raise SystemExit(f"status_bench: {args[0]} failed ({done.returncode}): {done.stderr.decode().strip()}")
    return (ended - started) / 1e6


def main():
    tmp = tempfile.mkdtemp(prefix="radiolet-status-bench-")
    bluez = None
    try:
        home = os.path.join(tmp, "home")
        os.mkdir(home, 0o700)
        base = dict(PATH=os.environ.get("PATH", "/usr/bin:/bin"), HOME=home, LANG="C.UTF-8")
        bluez = BluezMock(tmp, base, None)
        env = bluez.env
        times = alternating(COMMANDS, lambda args: timed(args, env), RUNS)
    finally:
        if bluez is not None:
            bluez.stop()
        shutil.rmtree(tmp, ignore_errors=True)
    ours, bare = COMMANDS[0][0], COMMANDS[1][0]
    o, b, ratios = paired(times[ours], times[bare])
    print(f"spawn to exit, medians of {RUNS}: {ours} {o:.2f} ms, {bare} {b:.2f} ms, {ratios} (aim: at most 1.2x)")


if __name__ == "__main__":
    main()
