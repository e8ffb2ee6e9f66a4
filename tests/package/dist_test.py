#!/usr/bin/python3
"""The release tarball (scripts/dist.sh, `make dist`): two runs give the same bytes, even under
another umask; it holds the files git tracks, but debian/, under radiolet-VERSION/, in name
order, owned by root and dated by the last commit."""

import argparse
import os
import shutil
import subprocess
import tarfile
import tempfile

from package_support import check, run, run_test


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--version", required=True)
    args = parser.parse_args()

    name = f"radiolet-{args.version}"
    work = tempfile.mkdtemp(prefix="radiolet-dist-")
    try:
        tarballs = []
        for number, umask in enumerate(("022", "077")):
            out = os.path.join(work, str(number))
            printed = run(["bash", "-c", f'umask {umask} && exec bash "$0" "$1"',
                           os.path.join(args.source, "scripts", "dist.sh"), out]).stdout.strip()
            check(printed == os.path.join(out, f"{name}.tar.gz"), f"dist.sh printed {printed!r}")
            with open(printed, "rb") as f:
                tarballs.append(f.read())
        check(tarballs[0] == tarballs[1], "two runs of dist.sh gave different bytes")

        with tarfile.open(os.path.join(work, "0", f"{name}.tar.gz")) as tar:
            members = tar.getmembers()
        names = [m.name for m in members]
        check(names == sorted(names, key=lambda n: n.encode()), "the files are not in name order")
        outside = [n for n in names if not n.startswith(f"{name}/")]
        check(not outside, f"outside {name}/: {outside[:5]}")
        check(all(m.uid == 0 and m.gid == 0 for m in members), "a file is not owned by root")
        check(all(not m.mode & 0o022 for m in members), "a file is writable by others than its owner")

        inside_git = subprocess.run(["git", "-C", args.source, "rev-parse", "--is-inside-work-tree"],
                                    capture_output=True, text=True).returncode == 0
        if inside_git:
            commit_time = int(run(["git", "-C", args.source, "log", "-1", "--format=%ct"]).stdout)
            check({m.mtime for m in members} == {commit_time}, "the files are not dated by the last commit")
            tracked = run(["git", "-C", args.source, "ls-files", "-z", "--", ".", ":!:debian"]).stdout.split("\0")
            tracked = {f"{name}/{path}" for path in tracked if path and os.path.lexists(os.path.join(args.source, path))}
            check(set(names) == tracked, f"not tracked: {sorted(set(names) - tracked)[:5]}, "
                                         f"left out: {sorted(tracked - set(names))[:5]}")
        check(f"{name}/CMakeLists.txt" in names, "no CMakeLists.txt in the tarball")
        check(not [n for n in names if n.startswith(f"{name}/debian/")], "the Debian packaging is in the tarball")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(f"{name}.tar.gz: {len(members)} files, the same bytes twice")


if __name__ == "__main__":
    run_test(main)
