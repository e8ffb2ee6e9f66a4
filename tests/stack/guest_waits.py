"""Waits inside the guest: one GLib main context that every watched thing feeds (D-Bus signals, the
kernel's /dev/rfkill, the programs' output), and wait() blocks on it until a condition holds or a
deadline fails the case."""
import time

from gi.repository import GLib

# Under emulation, with other builds on the machine, a step that takes 1 s on hardware can take 10.
DEFAULT_S = 30


class CaseFailed(Exception):
    pass


def wait(condition, what, seconds=DEFAULT_S):
    """Returns once condition() is true, running the main context meanwhile; fails the case after
    seconds."""
    context = GLib.MainContext.default()
    expired = []
    timer = GLib.timeout_add(int(seconds * 1000), lambda: expired.append(True) or False)
    try:
        while not condition():
            if expired:
                raise CaseFailed(f"waited {seconds} s for {what}")
            context.iteration(True)
    finally:
        if not expired:
            GLib.source_remove(timer)


def hold(seconds):
    """Lets seconds pass with the main context running: the stimulus of a case that needs a slow part
    (a controller that answers late), never a wait for something."""
    done = []
    GLib.timeout_add(int(seconds * 1000), lambda: done.append(True) or False)
    context = GLib.MainContext.default()
    while not done:
        context.iteration(True)


def check(condition, what):
    if not condition:
        raise CaseFailed(what)


def settle():
    """Runs whatever is already pending on the main context (signals that have arrived)."""
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def now():
    return time.monotonic()
