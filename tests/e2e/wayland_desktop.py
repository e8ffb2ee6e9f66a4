"""One test's own Wayland desktop: weston (see weston.py), a session bus with the accessibility
bus on it, and the programs started there with no DISPLAY at all. Ended with the with-block."""

import os
import sys

from desktop import Desktop
from weston import Weston


class WaylandDesktop(Desktop):
    """keyboard: weston with a seat that has a keyboard (weston.py says how); else headless,
    with no seat. interface: GNOME's interface settings ({"text-scaling-factor": "1.5"}, values
    in GVariant text), which is where GTK under Wayland takes the desktop's text from; none for
    their defaults."""

    def __init__(self, keyboard=False, interface=None):
        super().__init__()
        self.keyboard, self.interface = keyboard, dict(interface or {})

    def _start_display(self, env):
        self.weston = Weston(env, self.tmp, keyboard=self.keyboard)
        self._started.append(self.weston)
        env.pop("DISPLAY", None)
        # The test reads the programs through the accessibility bus alone, never through X.
        os.environ.pop("DISPLAY", None)
        if self.interface:
            # GSettings' key file backend, read by every program of the desktop (the test too).
            folder = os.path.join(env["XDG_CONFIG_HOME"], "glib-2.0", "settings")
            os.makedirs(folder)
            with open(os.path.join(folder, "keyfile"), "w") as f:
                f.write("[org/gnome/desktop/interface]\n" +
                        "".join(f"{k}={v}\n" for k, v in self.interface.items()))
            env["GSETTINGS_BACKEND"] = "keyfile"
        # ... and reads GNOME's interface settings as its programs do.
        os.environ["GSETTINGS_BACKEND"] = env["GSETTINGS_BACKEND"]
        os.environ["XDG_CONFIG_HOME"] = env["XDG_CONFIG_HOME"]

    def _join_display(self):
        pass

    def input(self, *xdotool_args):
        self.weston.input(*xdotool_args)

    def screenshot(self, path):
        self.weston.screenshot(path)

    def __exit__(self, kind, *rest):
        weston = getattr(self, "weston", None)
        if kind is not None and weston:
            sys.stderr.write(f"weston said:\n{weston.log()}\n")
        return super().__exit__(kind, *rest)
