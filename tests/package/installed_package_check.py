#!/usr/bin/python3
"""Inside the throwaway root of package.deb-install: the Debian package as a user gets it,
installed with apt-get, then used: radiolet-radio from /usr/bin on a simulated radio,
/usr/bin/radiolet on a display of its own read through the accessibility bus, the desktop entry,
icons, metainfo and man pages where a desktop looks for them. Then removed, with nothing of it
left. A radiolet this root had from the machine is removed first, so the install is a new one."""

import argparse
import configparser
import gzip
import os
import re
import shutil
import struct
import sys
import tempfile
import time
import xml.etree.ElementTree as ElementTree

from package_support import PACKAGE, Timings, check, run, run_test

USR = "/usr"
METAINFO_ID = "io.github.radiolet.Radiolet"
ON, OFF, CANCELLED = ("Bluetooth is enabled.", "Disable"), ("Bluetooth is disabled.", "Enable"), 2


def status():
    """dpkg's state of the package: 'installed', 'config-files', ..., or 'not-installed'."""
    done = run(["dpkg-query", "-W", "-f=${db:Status-Status}", PACKAGE], ok=(0, 1))
    return done.stdout.strip() if done.returncode == 0 and done.stdout.strip() else "not-installed"


def apt_get(*args, cwd=None):
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    return run(["apt-get", "-y", *args], cwd=cwd, env=env)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def check_files(args, files):
    """What the desktop finds where it looks, and nothing that is not there."""
    for path in files:
        check(os.path.exists(path), f"dpkg lists {path}, which is not there")
    programs = sorted(p for p in files if os.path.dirname(p) == f"{USR}/bin")
    check(programs == [f"{USR}/bin/radiolet", f"{USR}/bin/radiolet-radio"], f"installed programs {programs}")
    for program in programs:
        check(".symtab" not in run(["readelf", "-S", "-W", program]).stdout, f"{program} is not stripped")

    # The desktop entry: valid, in the applications folder, starting a program on the user's PATH.
    desktop = f"{USR}/share/applications/radiolet.desktop"
    check(desktop in files, f"no desktop entry at {desktop}")
    run(["desktop-file-validate", desktop])
    entry = configparser.ConfigParser(interpolation=None)
    entry.read(desktop)
    fields = entry["Desktop Entry"]
    exec_name = fields.get("Exec", "").split(" ")[0]
    found = run(["sh", "-c", f"command -v {exec_name}"], env={"PATH": "/usr/local/bin:/usr/bin:/bin"}).stdout.strip()
    check(found == f"{USR}/bin/radiolet", f"Exec={exec_name} starts {found!r}, not the installed program")

    # Its icon in the hicolor theme, each PNG as large as the folder it is in.
    icon = fields.get("Icon", "")
    icons = [p for p in files if re.fullmatch(rf"{USR}/share/icons/hicolor/[^/]+/apps/{re.escape(icon)}\.(png|svg)", p)]
    check(icons, f"Icon={icon} is not in the installed hicolor theme")
    for path in icons:
        folder = path.split("/")[-3]
        if path.endswith(".png"):
            width, height = png_size(path) or (0, 0)
            check(folder == f"{width}x{height}", f"{path} is {width}x{height}")

    # The metainfo, valid, launching the desktop entry, at this release and licence.
    metainfo = f"{USR}/share/metainfo/{METAINFO_ID}.metainfo.xml"
    check(metainfo in files, f"no metainfo at {metainfo}")
    run(["appstreamcli", "validate", "--no-net", "--no-color", metainfo])
    root = ElementTree.parse(metainfo).getroot()
    launchables = [e.text for e in root.iter("launchable")]
    check(launchables == ["radiolet.desktop"], f"the metainfo launches {launchables}")
    releases = [e.get("version") for e in root.iter("release")]
    check(releases[:1] == [args.version], f"the metainfo's newest release is {releases[:1]}")
    check(root.findtext("project_license") == "MIT", f"project_license {root.findtext('project_license')!r}")

    # A man page for each program, in section 1, at this version, read by groff without a warning.
    for program in programs:
        page = f"{USR}/share/man/man1/{os.path.basename(program)}.1.gz"
        check(page in files, f"no man page {page}")
        with gzip.open(page, "rt", encoding="utf-8") as f:
            text = f.read()
        check(f'"Radiolet {args.version}"' in text.splitlines()[0], f"{page}: header {text.splitlines()[0]!r}")
        warnings = run(["groff", "-man", "-ww", "-z"], input=text).stderr.strip()
        check(not warnings, f"{page}: {warnings}")

    copyright_file = f"{USR}/share/doc/{PACKAGE}/copyright"
    check(copyright_file in files, "no copyright file")
    with open(copyright_file) as f:
        check(re.search(r"^License: Expat$", f.read(), re.M), f"{copyright_file} names no MIT (Expat) licence")


# Where a package's files, its dpkg records and anything its scripts made would be.
SCANNED = ("/usr", "/etc", "/var/lib", "/opt")


def named_paths():
    """Every path under SCANNED with the package's name in it (in its own name or a folder's)."""
    found = set()
    for top in SCANNED:
        for folder, dirs, files in os.walk(top):
            found.update(p for p in (os.path.join(folder, n) for n in dirs + files) if PACKAGE in p.lower())
    return found


def check_tool(args, sim_dir):
    """The installed radiolet-radio: its version, and status and switches on a simulated radio."""
    tool = f"{USR}/bin/radiolet-radio"
    done = run([tool, "--version"], env={"PATH": "/usr/bin:/bin"})
    check(done.stdout == f"radiolet-radio {args.version}\n", f"--version printed {done.stdout!r}")
    env = {"PATH": "/usr/bin:/bin", "RADIOLET_RADIO": "sim", "RADIOLET_SIM_DIR": sim_dir}
    # A new simulated radio starts on; each switch is what status then reads.
    steps = [(None, "on (connectable)"), ("off", "off"), ("on", "on (discoverable)"),
             ("connectable", "on (connectable)")]
    for command, expected in steps:
        if command:
            run([tool, command], env=env)
        state = run([tool, "status"], env=env).stdout
        check(state == expected + "\n", f"after {command or 'nothing'}, status printed {state!r}, not {expected!r}")


def check_window(args):
    """The installed program's window on a display of its own, as a screen reader reads it;
    its icons come from the resources linked into the stripped binary."""
    sys.path.insert(0, args.e2e)
    import dialog_test
    from desktop import Desktop
    from radios import SimRadio

    with Desktop() as desktop:
        radio = SimRadio(desktop.tmp, desktop.env, f"{USR}/bin/radiolet-radio")
        desktop.keep(radio)
        run_args = argparse.Namespace(program=f"{USR}/bin/radiolet", artifacts=args.artifacts, scenario="installed")
        window = dialog_test.Run(desktop, radio, run_args)
        window.expect_texts(ON, "the installed program with the radio on")
        dialog_test.expect_icons(window)
        window.screenshot()
        window.act_and_follow(lambda: radio.switch(False), OFF)
        window.act_and_follow(window.dialog.press_by_action, ON)
        radio.expect(True, "after the screen reader's click on Enable")
        desktop.x.ask_to_close(window.window)
        window.expect_exit(CANCELLED, "after the window's close button")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--deb", required=True, help="the package to install")
    parser.add_argument("--version", required=True)
    parser.add_argument("--e2e", required=True, help="the folder of the end-to-end tests' helpers")
    parser.add_argument("--artifacts", required=True)
    args = parser.parse_args()

    timings = Timings()
    start = time.monotonic()
    if status() != "not-installed":
        with timings.step("removing the machine's own radiolet"):
            apt_get("purge", PACKAGE)
        check(status() == "not-installed", f"after apt-get purge, the machine's {PACKAGE} is {status()}")
    with timings.step("scan before"):
        before = named_paths()
    files = []
    try:
        with timings.step("install"):
            # No Recommends: bluez would bring a system service, and it is not needed on the
            # simulated radio.
            apt_get("install", "--no-install-recommends", f"./{os.path.basename(args.deb)}",
                    cwd=os.path.dirname(os.path.abspath(args.deb)))
        check(status() == "installed", f"after apt-get install, {PACKAGE} is {status()}")
        files = [p for p in run(["dpkg-query", "-L", PACKAGE]).stdout.splitlines() if os.path.isfile(p)]
        with timings.step("checks"):
            # The scan after the removal sees the package's files: every one of them has its name.
            unseen = sorted(set(files) - named_paths())
            check(not unseen, f"the scan for what is left would miss {unseen}")
            check_files(args, files)
            sim_dir = tempfile.mkdtemp(prefix="radiolet-package-sim-")
            try:
                check_tool(args, sim_dir)
            finally:
                shutil.rmtree(sim_dir, ignore_errors=True)
            check_window(args)
    finally:
        if status() != "not-installed":
            with timings.step("remove"):
                apt_get("remove", PACKAGE)
    check(status() == "not-installed", f"after apt-get remove, {PACKAGE} is {status()}")
    left = [p for p in files if os.path.lexists(p)]
    check(not left, f"left after removal: {left}")
    check(not os.path.exists(f"{USR}/share/doc/{PACKAGE}"), f"{USR}/share/doc/{PACKAGE} is left")
    with timings.step("scan after"):
        new = sorted(named_paths() - before)
    check(not new, f"left after removal: {new}")
    print(f"installed, used and removed: {timings}; {time.monotonic() - start:.1f} s in all")


if __name__ == "__main__":
    run_test(main)
