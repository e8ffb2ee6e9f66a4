"""One test's own desktop: an X display, a session bus with the accessibility bus on it, and
the program started there. Everything started here is ended when the with-block ends."""

import os
import shutil
import subprocess
import sys
import tempfile

import bus
from processes import DEADLINE, Started, TestFailure, inherited_env, start_bus, start_xvfb
from waiting import Waiter

class Program:
    """The program under test, with a pidfd that becomes readable when it ends. Its standard
    error goes to a file, so that no pipe fills up while nobody reads it."""

    def __init__(self, args, env, tmp):
        self._stderr_path = os.path.join(tmp, f"stderr-{len(os.listdir(tmp))}")
        with open(self._stderr_path, "w") as stderr:
            self.started = Started(os.path.basename(args[0]), args, env, stdout=subprocess.DEVNULL, stderr=stderr)
        self.pidfd = os.pidfd_open(self.started.pid)

    @property
    def pid(self):
        return self.started.pid

    def wait_exit(self, timeout=DEADLINE):
        """(exit code, standard error) once the program has ended; fails after timeout."""
        code = self.started.wait(timeout)
        with open(self._stderr_path) as stderr:
            return code, stderr.read()

    def stop(self):
        self.started.stop()
        os.close(self.pidfd)


class Desktop:
    """window_manager: None for a bare X server, "openbox" (Debian's), started before
    anything else and waited for until it has taken the screen, or "silent": the test claims
    to be a window manager and never answers. settings: the user's GTK
    settings file ({"gtk-font-name": "Sans 16"}, say); xsettings: what the desktop's settings
    daemon says ({"Xft/DPI": 147456}, as GNOME's text scaling sets it); none for GTK's defaults."""

    def __init__(self, window_manager=None, settings=None, xsettings=None):
        self.window_manager, self.settings = window_manager, dict(settings or {})
        self.xsettings = dict(xsettings or {})
        self._started = []
        self.tmp = tempfile.mkdtemp(prefix="radiolet-e2e-")

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self.__exit__(*sys.exc_info())
            raise
        return self

    def _start(self):
        home = os.path.join(self.tmp, "home")
        runtime = os.path.join(self.tmp, "run")
        os.mkdir(home, 0o700)
        os.mkdir(runtime, 0o700)
        if self.settings:
            # What a desktop's settings say to every GTK program of the user.
            gtk = os.path.join(home, ".config", "gtk-3.0")
            os.makedirs(gtk)
            with open(os.path.join(gtk, "settings.ini"), "w") as f:
                f.write("[Settings]\n" + "".join(f"{k} = {v}\n" for k, v in self.settings.items()))
        env = inherited_env()
        env.update(HOME=home, XDG_RUNTIME_DIR=runtime, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_DATA_HOME=os.path.join(home, ".local/share"), XDG_CACHE_HOME=os.path.join(home, ".cache"),
                   LANG="C.UTF-8", GSETTINGS_BACKEND="memory")
        self._start_display(env)

        session, address = start_bus(env, self.tmp, "session bus")
        self._started.append(session)
        env["DBUS_SESSION_BUS_ADDRESS"] = address

        launcher = Started("at-spi-bus-launcher", ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                           env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self._started.append(launcher)
        # The test itself is a client of the same display and buses.
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
        # ... and reads fonts through the same fontconfig configuration as the program, so that a
        # font it measures resolves as it does for the program (fontconfig reads it at first use).
        for name in ("HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"):
            os.environ[name] = env[name]
        self.session = bus.connect(address)
        bus.wait_for_name(self.session, "org.a11y.Bus", "the accessibility bus launcher")
        self.env = env

        import accessibility  # only now: it finds the accessibility bus from the session bus
        self.waiter = Waiter()
        self._join_display()
        self.watch = accessibility.Watch(self.waiter)

    def _start_display(self, env):
        """Starts the display the programs show on, naming it in env (GTK's backend with it)."""
        # A screen size no default would give, with odd sides: the dialog can be centred on it only
        # from the real monitor's geometry, and its halves are whole pixels only when rounded as meant.
        xvfb, self.display_name = start_xvfb(env, width=1111, height=777)
        self._started.append(xvfb)
        env.update(DISPLAY=self.display_name, GDK_BACKEND="x11")
        os.environ["DISPLAY"] = self.display_name

    def _join_display(self):
        """The test's own connection to the display, and what the desktop runs on it."""
        from xwindow import XScreen
        self.x = XScreen(self.display_name)
        if self.xsettings:
            self.x.serve_xsettings(self.xsettings)
        if self.window_manager:
            self._start_window_manager()

    def _start_window_manager(self):
        if self.window_manager == "silent":
            self.x.pretend_window_manager()
            return
        if self.window_manager != "openbox":
            raise ValueError(f"no such window manager here: {self.window_manager}")
        # What it says goes with the test's failure, if any (see __exit__).
        self._wm_log = os.path.join(self.tmp, "window-manager.log")
        with open(self._wm_log, "w") as log:
            wm = Started("openbox", ["openbox", "--sm-disable"], self.env, stdout=log, stderr=log)
        self._started.append(wm)
        self.x.wait_for_window_manager(self.waiter, os.pidfd_open(wm.pid))

    def keep(self, started):
        """Ends started with the desktop."""
        self._started.append(started)
        return started

    def launch(self, args, env):
        program = Program(args, env, self.tmp)
        self._started.append(program)
        return program

    def screenshot(self, window_id, path):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        done = subprocess.run(["import", "-display", self.display_name, "-window", hex(window_id), path],
                              env=self.env, capture_output=True, text=True, timeout=DEADLINE)
        if done.returncode != 0:
            raise TestFailure(f"screenshot: {done.stderr.strip()}")

    def input(self, *xdotool_args):
        """Keys and clicks through the X server's test extension, as a user's would arrive."""
        done = subprocess.run(["xdotool", *xdotool_args], env=self.env, capture_output=True, text=True,
                              timeout=DEADLINE)
        if done.returncode != 0:
            raise TestFailure(f"xdotool {' '.join(xdotool_args)}: {done.stderr.strip()}")

    def __exit__(self, kind, *_):
        log = getattr(self, "_wm_log", None)
        if kind is not None and log and os.path.getsize(log):
            with open(log) as f:
                sys.stderr.write(f"the window manager said:\n{f.read()}")
        for name in ("watch", "x"):
            part = getattr(self, name, None)
            if part:
                part.close()
        if getattr(self, "session", None):
            self.session.close_sync(None)
        for started in reversed(self._started):
            started.stop()
        shutil.rmtree(self.tmp, ignore_errors=True)
        return False
