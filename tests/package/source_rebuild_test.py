#!/usr/bin/python3
"""The source package is the whole of it: `dpkg-source -x` of the .dsc that package.deb-build
left, then `dpkg-buildpackage -b` in the unpacked tree, elsewhere on the disk, builds the very
same binary package, byte for byte."""

import argparse
import os
import shutil
import tempfile

from package_support import PACKAGE, Timings, architecture, built, check, run, run_test


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True, help="where package.deb-build left the packages")
    parser.add_argument("--version", required=True)
    parser.add_argument("--jobs", default="4")
    args = parser.parse_args()

    timings = Timings()
    out = os.path.abspath(args.out)
    dsc = built(out, args.version, ".dsc")
    deb = built(out, args.version, f"_{architecture()}.deb")
    work = tempfile.mkdtemp(prefix="radiolet-source-rebuild-")
    try:
        with timings.step("dpkg-source -x"):
            run(["dpkg-source", "-x", dsc, "unpacked"], cwd=work)
        tree = os.path.join(work, "unpacked")
        with timings.step("dpkg-buildpackage -b"):
            run(["dpkg-buildpackage", "-b", "-us", "-uc"], cwd=tree, timeout=1200,
                env=dict(os.environ, DEB_BUILD_OPTIONS=f"parallel={args.jobs}"))
        again = os.path.join(work, os.path.basename(deb))
        check(os.path.exists(again), f"dpkg-buildpackage -b left no {os.path.basename(deb)} in {work}")
        with open(deb, "rb") as a, open(again, "rb") as b:
            same = a.read() == b.read()
        if not same:
            listing = [run(["dpkg-deb", "-c", path]).stdout for path in (deb, again)]
            check(False, f"the rebuilt {os.path.basename(deb)} differs from make deb's; contents:\n"
                         f"{listing[0]}\nrebuilt:\n{listing[1]}")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(f"the unpacked source package rebuilds the same {PACKAGE} package: {timings}")


if __name__ == "__main__":
    run_test(main)
