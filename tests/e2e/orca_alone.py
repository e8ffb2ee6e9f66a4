#!/usr/bin/python3
"""Orca for one test, started through Orca's own modules the way its launcher (/usr/bin/orca)
starts it, with its debug log, but without the launcher's refusal to start while any process of
the user is named "orca". That rule is for a user's one session; a test's Orca has a desktop,
buses, preferences and speech server of its own, so every test's Orca can run at once, however
many tests run in parallel and from however many build trees.

Usage: orca_alone.py PREFERENCES-FOLDER DEBUG-LOG
"""

import sys


def main(prefs, log):
    from orca import debug, orca
    debug.debugLevel = debug.LEVEL_ALL
    debug.eventDebugLevel = debug.LEVEL_OFF
    # Opened as the launcher opens it: on a terminal, each line is written as it is made.
    debug.debugFile = open(log, "w")
    manager = orca.getSettingsManager()
    manager.activate(prefs, {})
    sys.path.insert(0, manager.getPrefsDir())
    return orca.main()


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
