#!/usr/bin/python3
"""Without a display the dialog cannot be shown: radiolet exits with 255 and says why in one
line on standard error. Cases: no display named, an X display nobody serves, a Wayland
display nobody serves."""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from processes import DEADLINE, TestFailure, inherited_env  # noqa: E402
from script import run_test  # noqa: E402


def unserved_x_display():
    """A display number with no server: far above the low numbers that X servers (this suite's
    Xvfb -displayfd among them) take first, and with neither socket nor lock file now."""
    for number in range(20000 + os.getpid() % 10000, 40000):
        if not any(os.path.exists(p) for p in (f"/tmp/.X11-unix/X{number}", f"/tmp/.X{number}-lock")):
            return f":{number}"
    raise TestFailure("no free display number")


def run(program, env):
    done = subprocess.run([program], env=env, capture_output=True, text=True, timeout=DEADLINE)
    return done.returncode, done.stderr


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    args = parser.parse_args()

    tmp = tempfile.mkdtemp(prefix="radiolet-nodisplay-")
    try:
        sim = os.path.join(tmp, "sim")
        os.mkdir(sim, 0o700)
        runtime = os.path.join(tmp, "run")
        os.mkdir(runtime, 0o700)
        base = inherited_env()
        # The radio is named, so that the only line on standard error is the display's.
        base.update(HOME=tmp, XDG_RUNTIME_DIR=runtime, RADIOLET_RADIO="sim", RADIOLET_SIM_DIR=sim)
        cases = {
            "no display named": dict(base),
            "an X display nobody serves": dict(base, DISPLAY=unserved_x_display()),
            "a Wayland display nobody serves": dict(base, WAYLAND_DISPLAY="radiolet-nobody-here"),
        }
        failures = []
        for name, env in cases.items():
            code, stderr = run(args.program, env)
            lines = stderr.splitlines()
            if code != 255 or len(lines) != 1 or "display" not in lines[0].lower():
                failures.append(f"{name}: exit {code}, stderr {stderr!r}")
            else:
                print(f"{name}: exit 255, {lines[0]!r}")
        if failures:
            raise TestFailure("; ".join(failures))
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    run_test(main)
