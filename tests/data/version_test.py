#!/usr/bin/python3
"""The one version of project() is the one every place shows: `radiolet-radio --version`, the
metainfo's newest release, both man pages' headers, the top entries of NEWS.md and of the
Debian changelog. A copy
left behind at an older version fails here."""

import argparse
import re
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

TIMEOUT = 60


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--version", required=True)
    parser.add_argument("--date", required=True)
    parser.add_argument("--tool", required=True)
    parser.add_argument("--metainfo", required=True)
    parser.add_argument("--man", nargs="+", required=True)
    parser.add_argument("--news", required=True)
    parser.add_argument("--debian-changelog", required=True)
    args = parser.parse_args()
    problems = []

    done = subprocess.run([args.tool, "--version"], capture_output=True, text=True, timeout=TIMEOUT)
    if (done.returncode, done.stdout, done.stderr) != (0, f"radiolet-radio {args.version}\n", ""):
        problems.append(f"radiolet-radio --version: exit {done.returncode}, "
                        f"out {done.stdout!r}, err {done.stderr!r}")

    releases = list(ElementTree.parse(args.metainfo).getroot().iter("release"))
    if not releases:
        problems.append("the metainfo has no release")
    elif (releases[0].get("version"), releases[0].get("date")) != (args.version, args.date):
        problems.append(f"the metainfo's newest release is {releases[0].attrib}")

    for page in args.man:
        with open(page, encoding="utf-8") as f:
            header = f.readline()
        # .TH NAME SECTION DATE "SOURCE" "MANUAL"
        fields = re.findall(r'"[^"]*"|\S+', header)
        if len(fields) < 5 or fields[3] != args.date or fields[4] != f'"Radiolet {args.version}"':
            problems.append(f"{page}: header {header.strip()!r}")

    with open(args.news, encoding="utf-8") as f:
        headings = [line for line in f if line.startswith("## ")]
    if not headings or headings[0].strip() != f"## {args.version} ({args.date})":
        problems.append(f"NEWS.md: newest entry {headings[0].strip() if headings else None!r}")

    with open(args.debian_changelog, encoding="utf-8") as f:
        top = f.readline()
    # radiolet (UPSTREAM-REVISION) DISTRIBUTION; urgency=...
    entry = re.match(r"radiolet \(([^)-]+)-\d+\) ", top)
    if not entry or entry.group(1) != args.version:
        problems.append(f"debian/changelog: newest entry {top.strip()!r}")

    if problems:
        sys.exit("FAILED:\n  " + "\n  ".join(problems))
    print(f"every place shows {args.version}")


if __name__ == "__main__":
    main()
