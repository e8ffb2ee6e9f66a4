#!/usr/bin/python3
"""The man pages as a user reads them in an 80-column terminal (`MANWIDTH=80 man -l`): groff has
nothing to warn about (`-ww`), no line is wider than the terminal, no word is hyphenated at a line's
end (a command such as "connectable" split in two cannot be copied back), and the SYNOPSIS is not
stretched into gaps."""

import argparse
import os
import re
import subprocess
import sys

TIMEOUT = 60
WIDTH = 80
# A word cut at a line's end: a letter, then the hyphen groff puts there (U+2010, or "-" in ASCII).
CUT_WORD = re.compile(r"[A-Za-z][\u2010-]$")
GAP = re.compile(r"\S {3,}\S")


def section(lines, name):
    """The lines of one section of the rendered page, its heading left out."""
    found, inside = [], False
    for line in lines:
        if line and not line[0].isspace():
            inside = line.strip() == name
            continue
        if inside:
            found.append(line)
    return found


def problems_of(page):
    problems = []
    groff = subprocess.run(["groff", "-ww", "-man", "-Tutf8", "-z", page],
                           capture_output=True, text=True, timeout=TIMEOUT)
    if groff.returncode != 0 or groff.stderr:
        problems.append(f"groff -ww: exit {groff.returncode}: {groff.stderr.strip()}")

    env = dict(os.environ, MANWIDTH=str(WIDTH), LC_ALL="C.UTF-8")
    env.pop("MAN_KEEP_FORMATTING", None)
    man = subprocess.run(["man", "-l", page], capture_output=True, text=True, env=env, timeout=TIMEOUT)
    if man.returncode != 0 or not man.stdout:
        return problems + [f"man -l: exit {man.returncode}: {man.stderr.strip()}"]
    lines = man.stdout.splitlines()
    for number, line in enumerate(lines, 1):
        if len(line) > WIDTH:
            problems.append(f"line {number} is {len(line)} columns wide: {line!r}")
        if CUT_WORD.search(line):
            problems.append(f"line {number} ends in a hyphenated word: {line!r}")
    synopsis = section(lines, "SYNOPSIS")
    if not synopsis:
        problems.append("no SYNOPSIS")
    for line in synopsis:
        if GAP.search(line):
            problems.append(f"the SYNOPSIS is stretched: {line!r}")
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("pages", nargs="+")
    args = parser.parse_args()
    failed = False
    for page in args.pages:
        for problem in problems_of(page):
            print(f"{os.path.basename(page)}: {problem}")
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
