"""What the package tests share: a failure of their own, commands run with a deadline, the
package's files in a build folder, the time each step took, and how a script ends."""

import contextlib
import glob
import os
import signal
import subprocess
import sys
import time

PACKAGE = "radiolet"
STEP_TIMEOUT = 600
SKIPPED = 77


class Failed(AssertionError):
    pass


def check(condition, what):
    if not condition:
        raise Failed(what)


def run(args, timeout=STEP_TIMEOUT, ok=(0,), **kw):
    done = subprocess.run(args, capture_output=True, text=True, timeout=timeout, **kw)
    if done.returncode not in ok:
        raise Failed(f"{' '.join(args)}: exit {done.returncode}\n{done.stdout[-3000:]}\n{done.stderr[-3000:]}")
    return done


def architecture():
    return run(["dpkg", "--print-architecture"]).stdout.strip()


def built(out, version, suffix):
    """The one file of the package build in out named radiolet_VERSION-1<suffix>."""
    expected = os.path.join(out, f"{PACKAGE}_{version}-1{suffix}")
    found = glob.glob(os.path.join(out, f"{PACKAGE}_*{suffix}"))
    check(found == [expected], f"{out} holds {found}, not {expected}: did package.deb-build pass?")
    return expected


class Timings:
    def __init__(self):
        self.steps = []

    @contextlib.contextmanager
    def step(self, name):
        start = time.monotonic()
        yield
        self.steps.append((name, time.monotonic() - start))

    def __str__(self):
        return ", ".join(f"{name} {seconds:.1f} s" for name, seconds in self.steps)


def run_test(main):
    """Runs a script's main: a failed check (ours, or the end-to-end helpers' TestFailure) is
    one line on standard error and a non-zero exit."""
    # ctest ends a test that overruns with a signal: clean up (work folders, a throwaway root,
    # the installed package) as on any other failure, and say so.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("terminated"))
    try:
        main()
    except AssertionError as failure:
        sys.exit(f"FAILED: {failure}")
