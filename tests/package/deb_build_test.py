#!/usr/bin/python3
"""The Debian packages as `make deb` builds them (scripts/build-deb.sh): from the release
tarball, the binary package and the source package (.dsc, .debian.tar.xz, orig tarball), with
the version, the Recommends and the library Depends a user's apt sees, and lintian clean on the
.changes, source and binary, pedantic tags included. The other package tests use what this
one leaves in its folder."""

import argparse
import os
import re
import shutil

from package_support import PACKAGE, Timings, architecture, built, check, run, run_test

LINTIAN_TIMEOUT = 600


def files_named(control_file):
    """The file names of a .dsc's or .changes's Files: field (lines end in the name)."""
    with open(control_file) as f:
        field = re.search(r"^Files:\n((?: .*\n)+)", f.read(), re.M)
    check(field, f"{control_file} has no Files: field")
    return sorted(line.split()[-1] for line in field.group(1).splitlines())


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--out", required=True, help="where the packages are left, emptied first")
    parser.add_argument("--version", required=True)
    parser.add_argument("--jobs", default="4")
    args = parser.parse_args()

    timings = Timings()
    out = os.path.abspath(args.out)
    shutil.rmtree(out, ignore_errors=True)
    with timings.step("build"):
        run(["bash", os.path.join(args.source, "scripts", "build-deb.sh"), out],
            env=dict(os.environ, JOBS=args.jobs), timeout=1200)

    arch = architecture()
    deb = built(out, args.version, f"_{arch}.deb")
    dsc = built(out, args.version, ".dsc")
    changes = built(out, args.version, f"_{arch}.changes")
    built(out, args.version, ".debian.tar.xz")
    orig = os.path.join(out, f"{PACKAGE}_{args.version}.orig.tar.gz")
    with open(orig, "rb") as a, open(os.path.join(out, f"{PACKAGE}-{args.version}.tar.gz"), "rb") as b:
        check(a.read() == b.read(), f"{orig} is not the release tarball")
    listed = files_named(dsc)
    check(listed == sorted([f"{PACKAGE}_{args.version}.orig.tar.gz", f"{PACKAGE}_{args.version}-1.debian.tar.xz"]),
          f"the .dsc names {listed}")
    uploaded = files_named(changes)
    check({os.path.basename(deb), os.path.basename(dsc)} <= set(uploaded), f"the .changes names {uploaded}")
    missing = [name for name in uploaded if not os.path.exists(os.path.join(out, name))]
    check(not missing, f"the .changes names {missing}, not left in {out}")

    fields = {name: run(["dpkg-deb", "-f", deb, name]).stdout.strip()
              for name in ("Package", "Version", "Depends", "Recommends", "Homepage")}
    check(fields["Version"] == f"{args.version}-1", f"package version {fields['Version']}")
    check(fields["Recommends"] == "bluez", f"Recommends: {fields['Recommends']!r}, not bluez")
    check(fields["Homepage"].startswith("https://"), f"Homepage: {fields['Homepage']!r}")
    # What the linked libraries need, found by dpkg-shlibdeps; GTK among them.
    check(re.search(r"\blibgtk-3-0\b", fields["Depends"]) and re.search(r"\blibc6\b", fields["Depends"]),
          f"Depends: {fields['Depends']!r} lacks the libraries the programs link")

    with timings.step("lintian"):
        done = run(["lintian", "--pedantic", "--display-info", "--fail-on", "error,warning,info,pedantic", changes],
                   ok=(0, 1, 2), timeout=LINTIAN_TIMEOUT)
    tags = [line for line in done.stdout.splitlines() if re.match(r"[EWIPX]: ", line)]
    check(done.returncode == 0 and not tags, f"lintian on {os.path.basename(changes)}:\n{done.stdout}{done.stderr}")
    print(f"built {', '.join(sorted(uploaded))}; lintian clean: {timings}")


if __name__ == "__main__":
    run_test(main)
