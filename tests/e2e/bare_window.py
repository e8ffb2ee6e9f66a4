#!/usr/bin/python3
"""A bare GTK 3 window with a label and a button, shown until it has been drawn once: what any
GTK program prints on a desktop, against which the program's own standard error is read.

Run as a script it is that window; imported, messages_of_bare_window() runs it on a desktop.
"""

import os
import re
import subprocess
import sys

from processes import DEADLINE, TestFailure

# GLib's message lines: "(program:pid): Domain-LEVEL **: hh:mm:ss.mmm: text". The program's
# name, its pid and the time differ from run to run; the rest is the message.
_PREFIX = re.compile(r"^\(.*?:\d+\): ")
_TIME = re.compile(r"^([\w-]+ \*\*): \d\d:\d\d:\d\d\.\d+: ")


def message_lines(stderr):
    """The lines of a standard error with what differs between runs taken out, blank ones dropped."""
    lines = []
    for line in stderr.splitlines():
        line = _TIME.sub(r"\1: ", _PREFIX.sub("", line.strip()))
        if line:
            lines.append(line)
    return lines


def messages_of_bare_window(desktop):
    """The message lines a bare GTK window prints on desktop, from its start to its end."""
    done = subprocess.run([sys.executable, os.path.abspath(__file__)], env=desktop.env, capture_output=True,
                          text=True, timeout=DEADLINE)
    if done.returncode != 0:
        raise TestFailure(f"the bare GTK window ended with {done.returncode}: {done.stderr.strip()!r}")
    return message_lines(done.stderr)


def expect_no_more_than_bare(stderr, bare, what):
    """Fails when stderr says anything that the bare window did not say as well."""
    extra = [line for line in message_lines(stderr) if line not in bare]
    if extra:
        raise TestFailure(f"{what}: the program printed {extra}, beyond what a bare GTK window prints ({bare})")


def _show():
    import gi
    gi.require_version("Gtk", "3.0")
    from gi.repository import GLib, Gtk

    window = Gtk.Window(title="bare")
    box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL)
    box.add(Gtk.Label(label="Bluetooth is enabled."))
    box.add(Gtk.Button(label="Disable"))
    window.add(box)

    def drawn(*_):
        # Once the first frame is out, end as a program closed by its user does.
        GLib.idle_add(window.destroy)
        return False

    window.connect("draw", drawn)
    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    Gtk.main()


if __name__ == "__main__":
    _show()
