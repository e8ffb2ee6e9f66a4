#!/usr/bin/python3
"""The Debian package that package.deb-build left, installed, used and removed as a user would
(installed_package_check.py), in a root thrown away afterwards (throwaway_root.sh: an overlay
of this machine's / on a tmpfs, in namespaces of its own). So it runs beside any other test,
with no lock, also where radiolet is installed on this machine, and it leaves the machine as it
was: its dpkg database, /usr and /etc are compared before and after.

The comparison: every entry's type, mode, owner, size, inode, link target, mtime and ctime,
and the bytes of every file in /etc and in the dpkg database. /usr is too large to read twice
in a test; a write to any of its files changes that file's ctime, which no program can set
back."""

import argparse
import hashlib
import os
import signal
import subprocess
import sys
import time

from package_support import SKIPPED, Timings, architecture, built, check, run_test

COMPARED = ("/usr", "/etc", "/var/lib/dpkg")
# Whose files' bytes are compared too.
READ = ("/etc", "/var/lib/dpkg")
ROOT_TIMEOUT = 1500


def digest(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


def machine_state():
    """path -> what is compared of it, for every entry under COMPARED."""
    state = {}
    for top in COMPARED:
        pending = [top]
        while pending:
            path = pending.pop()
            st = os.lstat(path)
            entry = (st.st_mode, st.st_uid, st.st_gid, st.st_size, st.st_ino, st.st_mtime_ns, st.st_ctime_ns)
            if os.path.islink(path):
                entry += (os.readlink(path),)
            elif os.path.isdir(path):
                pending.extend(os.path.join(path, name) for name in os.listdir(path))
            elif os.path.isfile(path) and top in READ:
                entry += (digest(path),)
            state[path] = entry
    return state


def changes(before, after):
    """What differs, one line a path, at most a dozen lines."""
    lines = [f"{p}: gone" for p in sorted(before.keys() - after.keys())]
    lines += [f"{p}: new" for p in sorted(after.keys() - before.keys())]
    lines += [f"{p}: {before[p]} -> {after[p]}" for p in sorted(before.keys() & after.keys()) if before[p] != after[p]]
    return lines[:12] + ([f"... {len(lines) - 12} more"] if len(lines) > 12 else [])


def in_throwaway_root(args, deb):
    """Runs installed_package_check.py in a throwaway root; its output, or a failure."""
    here = os.path.dirname(os.path.abspath(__file__))
    source = os.path.abspath(args.source)
    artifacts = os.path.abspath(args.artifacts)
    os.makedirs(artifacts, exist_ok=True)
    command = [os.path.join(here, "throwaway_root.sh"), "--bind-ro", source, "--bind", artifacts,
               "--copy", deb, "--",
               "/usr/bin/python3", os.path.join(here, "installed_package_check.py"),
               "--deb", f"/tmp/{os.path.basename(deb)}", "--version", args.version,
               "--e2e", os.path.abspath(args.e2e), "--artifacts", artifacts]
    # A group of its own: at a timeout the whole of it goes, unshare with it, and the namespace
    # with unshare.
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                               start_new_session=True)
    try:
        output, _ = process.communicate(timeout=ROOT_TIMEOUT)
    except BaseException:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()
        raise
    check(process.returncode == 0, f"in the throwaway root (exit {process.returncode}):\n{output[-6000:]}")
    return output.strip()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--out", required=True, help="where package.deb-build left the packages")
    parser.add_argument("--version", required=True)
    parser.add_argument("--e2e", required=True, help="the folder of the end-to-end tests' helpers")
    parser.add_argument("--artifacts", required=True)
    args = parser.parse_args()

    if os.geteuid() != 0:
        print("skipped: a throwaway root needs root (CI runs as root)")
        sys.exit(SKIPPED)

    timings = Timings()
    start = time.monotonic()
    deb = built(os.path.abspath(args.out), args.version, f"_{architecture()}.deb")
    with timings.step("machine before"):
        before = machine_state()
    with timings.step("throwaway root"):
        report = in_throwaway_root(args, deb)
    with timings.step("machine after"):
        after = machine_state()
    differences = changes(before, after)
    check(not differences, "this machine changed during the test:\n  " + "\n  ".join(differences))
    print(f"{report}\npackage test passed, this machine untouched: {timings}; {time.monotonic() - start:.1f} s in all")


if __name__ == "__main__":
    run_test(main)
