#!/usr/bin/python3
"""The README opens with the two commands a checkout needs, `make run` and `make test`, before any
other text, and every document it links to is in the tree."""

import argparse
import os
import re
import sys


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    args = parser.parse_args()
    problems = []
    path = os.path.join(args.root, "README.md")
    with open(path, encoding="utf-8") as f:
        text = f.read()
    lines = [line for line in text.splitlines() if line.strip()]
    first = [line.split("#")[0].strip() for line in lines[1:3]]
    if not lines or not lines[0].startswith("# ") or first != ["make run", "make test"]:
        problems.append(f"README.md does not open with `make run` and `make test` under its title: {lines[:3]}")
    for target in re.findall(r"\]\(([^)#]+)\)", text):
        if "://" not in target and not os.path.exists(os.path.join(args.root, target)):
            problems.append(f"README.md links to {target}, which is not in the tree")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
