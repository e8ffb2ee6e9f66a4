"""Waiting for something a bus or the accessibility bus will tell us, with a deadline.

Callbacks of D-Bus and AT-SPI run from GLib's default main loop; each calls poke(), and
the condition is checked again. Nothing here sleeps or polls.
"""

import gi

gi.require_version("GLib", "2.0")
from gi.repository import GLib  # noqa: E402

from processes import DEADLINE, TestFailure  # noqa: E402


class Waiter:
    def __init__(self):
        self._loop = GLib.MainLoop()

    def poke(self, *_):
        """Something happened: check the condition again."""
        self._loop.quit()
        return False

    def until(self, done, what, timeout=DEADLINE, ends_early=None):
        """Returns once done() is true; fails after timeout, or at once when ends_early
        (a file descriptor: a pidfd of the program under test) becomes readable first."""
        if done():
            return
        fired = {"timeout": False, "ended": False}

        def on_timeout():
            fired["timeout"] = True
            self._loop.quit()
            return GLib.SOURCE_REMOVE

        def on_end(*_):
            fired["ended"] = True
            self._loop.quit()
            return GLib.SOURCE_REMOVE

        sources = [GLib.timeout_add(int(timeout * 1000), on_timeout)]
        if ends_early is not None:
            sources.append(GLib.unix_fd_add_full(GLib.PRIORITY_DEFAULT, ends_early, GLib.IOCondition.IN, on_end))
        try:
            while not done():
                if fired["timeout"]:
                    raise TestFailure(f"{what}: not within {timeout:.0f} s")
                if fired["ended"]:
                    raise TestFailure(f"{what}: the program ended first")
                self._loop.run()
        finally:
            context = GLib.MainContext.default()
            for source in sources:
                if context.find_source_by_id(source):
                    GLib.source_remove(source)
