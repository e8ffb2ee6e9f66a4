#!/usr/bin/python3
"""`cmake --install` lays Radiolet out as a desktop program: both programs in bin, the desktop
entry, the metainfo, the man pages and the icon at each size of the hicolor theme, and what
they name of each other is there."""

import argparse
import configparser
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

TIMEOUT = 120


REPOSITORY_FILES = "https://raw.githubusercontent.com/radiolet/radiolet/main/"
# Every size of the hicolor theme that launchers, panels and software centres ask for.
PNG_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def svg_size(path):
    """(width, height) that an SVG file declares, from its root's attributes or its viewBox."""
    root = ElementTree.parse(path).getroot()
    if root.get("width") and root.get("height"):
        return int(float(root.get("width"))), int(float(root.get("height")))
    box = root.get("viewBox", "").split()
    return (int(float(box[2])), int(float(box[3]))) if len(box) == 4 else None


def svg_colours(path):
    """Every colour an SVG file paints with (fill, stroke and stop colours)."""
    found = set()
    for element in ElementTree.parse(path).getroot().iter():
        for name in ("fill", "stroke", "stop-color"):
            value = element.get(name)
            if value and value != "none":
                found.add(value.lower())
    return found


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--bindir", required=True)
    parser.add_argument("--datadir", required=True)
    parser.add_argument("--mandir", required=True)
    args = parser.parse_args()

    prefix = tempfile.mkdtemp(prefix="radiolet-install-")
    problems = []
    try:
        done = subprocess.run(["cmake", "--install", args.build, "--prefix", prefix],
                              capture_output=True, text=True, timeout=TIMEOUT)
        if done.returncode != 0:
            sys.exit(f"FAILED: cmake --install: {done.stderr.strip()}")

        def at(*parts):
            return os.path.join(prefix, *parts)

        for program in ("radiolet", "radiolet-radio"):
            path = at(args.bindir, program)
            if not (os.path.isfile(path) and os.access(path, os.X_OK)):
                problems.append(f"{path} is not an installed program")
        # The programs' test builds (radiolet-radio-driven and the like) are never installed.
        installed = sorted(os.listdir(at(args.bindir))) if os.path.isdir(at(args.bindir)) else []
        if installed != ["radiolet", "radiolet-radio"]:
            problems.append(f"{at(args.bindir)} holds {installed}, not the two programs alone")
        theme = at(args.datadir, "icons", "hicolor")
        for size in PNG_SIZES:
            path = os.path.join(theme, f"{size}x{size}", "apps", "radiolet.png")
            if not os.path.isfile(path):
                problems.append(f"no icon at {path}")
            elif png_size(path) != (size, size):
                problems.append(f"{path} is {png_size(path)}, not a {size}x{size} PNG")
        extra = sorted(set(os.listdir(theme)) - {f"{s}x{s}" for s in PNG_SIZES} - {"scalable", "symbolic"}
                       if os.path.isdir(theme) else [])
        if extra:
            problems.append(f"icons in folders of no known size: {extra}")
        scalable = os.path.join(theme, "scalable", "apps", "radiolet.svg")
        symbolic = os.path.join(theme, "symbolic", "apps", "radiolet-symbolic.svg")
        for path in (scalable, symbolic):
            if not os.path.isfile(path):
                problems.append(f"no icon at {path}")
            elif not svg_size(path) or svg_size(path)[0] != svg_size(path)[1]:
                problems.append(f"{path} declares no square size: {svg_size(path)}")
        if os.path.isfile(symbolic) and len(svg_colours(symbolic)) != 1:
            problems.append(f"the symbolic icon paints with {sorted(svg_colours(symbolic))}, not one colour")
        for page in ("radiolet.1", "radiolet-radio.1"):
            path = at(args.mandir, "man1", page)
            if not os.path.isfile(path):
                problems.append(f"no man page {path}")
                continue
            warnings = subprocess.run(["groff", "-man", "-ww", "-z", path], capture_output=True, text=True,
                                      timeout=TIMEOUT).stderr.strip()
            if warnings:
                problems.append(f"{page}: {warnings}")

        desktop = at(args.datadir, "applications", "radiolet.desktop")
        metainfo = at(args.datadir, "metainfo", "io.github.radiolet.Radiolet.metainfo.xml")
        for command, path in ((["desktop-file-validate"], desktop),
                              (["appstreamcli", "validate", "--no-net", "--strict", "--no-color"], metainfo)):
            if not os.path.isfile(path):
                problems.append(f"nothing at {path}")
                continue
            check = subprocess.run([*command, path], capture_output=True, text=True, timeout=TIMEOUT)
            if check.returncode != 0:
                problems.append(f"{command[0]} {path}: {(check.stdout + check.stderr).strip()}")

        # What the desktop entry and the metainfo name is what was installed.
        if os.path.isfile(desktop):
            entry = configparser.ConfigParser(interpolation=None)
            entry.read(desktop)
            fields = entry["Desktop Entry"]
            if not os.path.isfile(at(args.bindir, fields.get("Exec", "").split(" ")[0])):
                problems.append(f"Exec={fields.get('Exec')} is not an installed program")
            icon = fields.get("Icon", "")
            if not os.path.isfile(at(args.datadir, "icons", "hicolor", "48x48", "apps", icon + ".png")):
                problems.append(f"Icon={icon} is not in the installed icon theme")
        if os.path.isfile(metainfo):
            root = ElementTree.parse(metainfo).getroot()
            for launchable in root.iter("launchable"):
                if not os.path.isfile(at(args.datadir, "applications", launchable.text)):
                    problems.append(f"the metainfo launches {launchable.text}, which is not installed")
            # Its icon: the theme's, at sizes that are installed; what it names in the repository
            # (icons, screenshots) is there.
            for icon in root.iter("icon"):
                if icon.get("type") == "stock":
                    if not os.path.isfile(os.path.join(theme, "scalable", "apps", icon.text + ".svg")):
                        problems.append(f"the metainfo's icon {icon.text} is not in the installed theme")
                    continue
                size = icon.get("width")
                path = os.path.join(theme, f"{size}x{size}", "apps", "radiolet.png")
                if not os.path.isfile(path) or png_size(path) != (int(size), int(icon.get("height"))):
                    problems.append(f"the metainfo names a {size} px icon, but none of that size is installed")
            for url in [i.text for i in root.iter("icon") if i.get("type") == "remote"] + \
                       [i.text.strip() for i in root.iter("image")]:
                if not url.startswith(REPOSITORY_FILES) or \
                        not os.path.isfile(os.path.join(args.source, url[len(REPOSITORY_FILES):])):
                    problems.append(f"the metainfo points at {url}, which is no file of the repository")
            if not list(root.iter("screenshot")):
                problems.append("the metainfo has no screenshot")
            for binary in root.iter("binary"):
                if not os.path.isfile(at(args.bindir, binary.text)):
                    problems.append(f"the metainfo provides {binary.text}, which is not installed")
    finally:
        shutil.rmtree(prefix, ignore_errors=True)

    if problems:
        sys.exit("FAILED:\n  " + "\n  ".join(problems))
    print("installed layout is complete")


if __name__ == "__main__":
    main()
