#!/usr/bin/python3
"""Every file or folder that docs/ARCHITECTURE.md names in backticks exists in the tree, so the map
cannot go on describing a layout that has moved. A name counts as a path when it has a slash or a
source file's ending. A hop of the road, written `file:Function`, must also name the file where that
function is defined, and every step of the road names at least one hop that way."""

import argparse
import os
import re
import sys

PATH_LIKE = re.compile(r"/|\.(cpp|h|inc|in|rc|py|sh|md|cmake|txt)$")
# `platform/bluetooth/Stack.cpp:Stack::setMode`: a source file, then a (possibly qualified) name.
HOP = re.compile(r"^([\w./-]+\.(?:cpp|h|inc)):((?:~?\w+::)*~?\w+)$")
ROAD_HEADING = "## The road of one radio change"


def spans(text):
    return [span.strip() for span in re.findall(r"`([^`\n]+)`", text)]


def named_paths(text):
    for candidate in spans(text):
        hop = HOP.match(candidate)
        if hop:
            yield hop.group(1)
            continue
        # Commands and code in backticks have spaces, quotes or calls in them, and patterns placeholders
        # (<name>) or wildcards; paths have none of these.
        if re.search(r"[\s'\"(){}^\\<>*]", candidate) or not PATH_LIKE.search(candidate):
            continue
        yield candidate


def named_hops(text):
    for candidate in spans(text):
        hop = HOP.match(candidate)
        if hop:
            yield hop.group(1), hop.group(2)


def defines(source, name):
    """Whether the source defines the function: a line starting at the left margin (a definition in a
    namespace, not a call inside a body) with the name followed by its parameters, whose text runs
    into a body before any semicolon."""
    pattern = re.compile(r"^(?![ \t#/])[^\n;{}]*(?<![\w:])" + re.escape(name) + r"\s*\(", re.MULTILINE)
    for match in pattern.finditer(source):
        rest = source[match.end():]
        body, semicolon = rest.find("{"), rest.find(";")
        if body >= 0 and (semicolon < 0 or body < semicolon):
            return True
    return False


def wrong_hops(root, text):
    wrong = []
    for path, name in sorted(set(named_hops(text))):
        full = os.path.join(root, path)
        if not os.path.isfile(full):
            continue  # reported as a missing path
        with open(full, encoding="utf-8") as f:
            if not defines(f.read(), name):
                wrong.append(f"{path}:{name}")
    return wrong


def steps_without_hops(text):
    road = text.split(ROAD_HEADING, 1)[1].split("\n## ", 1)[0]
    steps = re.split(r"\n(?=\d+\. )", road)
    return [step.split("\n", 1)[0] for step in steps if re.match(r"\d+\. ", step) and not list(named_hops(step))]


def check(root, text):
    """The document's faults, one line each; none when it is true to the tree."""
    faults = []
    paths = sorted(set(named_paths(text)))
    if not paths:
        faults.append("it names no path at all")
    faults += [f"no such path: {p}" for p in paths if not os.path.exists(os.path.join(root, p))]
    faults += [f"not defined there: {hop}" for hop in wrong_hops(root, text)]
    if ROAD_HEADING not in text:
        faults.append("the document has no road of a radio change")
    else:
        faults += [f"a step that names no file:function hop: {step}" for step in steps_without_hops(text)]
    return faults


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--document", required=True)
    args = parser.parse_args()
    with open(args.document, encoding="utf-8") as f:
        text = f.read()
    faults = check(args.root, text)
    if faults:
        print(f"FAILED: {args.document}:")
        for fault in faults:
            print(f"  {fault}")
        return 1
    print(f"{len(set(named_paths(text)))} paths and {len(set(named_hops(text)))} hops named, all true")
    return 0


if __name__ == "__main__":
    sys.exit(main())
