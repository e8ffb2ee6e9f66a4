#!/usr/bin/python3
"""Every file or folder that docs/ARCHITECTURE.md names in backticks exists in the tree, so the map
cannot go on describing a layout that has moved. A name counts as a path when it has a slash or a
source file's ending."""

import argparse
import os
import re
import sys

PATH_LIKE = re.compile(r"/|\.(cpp|h|inc|in|rc|py|sh|md|cmake|txt)$")


def named_paths(text):
    for span in re.findall(r"`([^`\n]+)`", text):
        candidate = span.strip()
        # Commands and code in backticks have spaces, quotes or calls in them, and patterns placeholders
        # (<name>) or wildcards; paths have none of these.
        if re.search(r"[\s'\"(){}^\\<>*]", candidate) or not PATH_LIKE.search(candidate):
            continue
        yield candidate


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--document", required=True)
    args = parser.parse_args()
    with open(args.document, encoding="utf-8") as f:
        text = f.read()
    paths = sorted(set(named_paths(text)))
    if not paths:
        print(f"FAILED: {args.document} names no path at all")
        return 1
    missing = [p for p in paths if not os.path.exists(os.path.join(args.root, p))]
    if missing:
        print(f"FAILED: {args.document} names paths that do not exist:")
        for p in missing:
            print(f"  {p}")
        return 1
    print(f"{len(paths)} paths named, all present")
    return 0


if __name__ == "__main__":
    sys.exit(main())
