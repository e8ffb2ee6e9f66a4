"""What every test script here does at its edges: the command line of one that runs one
scenario on one radio, and how a script ends."""

import argparse
import signal
import sys

from processes import TestFailure


def scenario_arguments(radios, scenarios):
    """The arguments CMake gives a scenario script (radiolet_e2e_scenario): the radio and the
    scenario, by name, the two programs and the folder for screenshots and captures."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--radio", choices=sorted(radios), required=True)
    parser.add_argument("--scenario", choices=sorted(scenarios), required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--tool", required=True)
    parser.add_argument("--artifacts", required=True)
    return parser.parse_args()


def run_test(main):
    """Runs a script's main: a failure is one line on standard error and a non-zero exit."""
    # ctest ends a test that overruns with a signal: clean up as on any other failure.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("terminated"))
    try:
        main()
    except TestFailure as failure:
        sys.exit(f"FAILED: {failure}")
