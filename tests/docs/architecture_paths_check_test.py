#!/usr/bin/python3
"""The map's check itself, on the real tree: a hop that names the wrong file for its function, a file
that only calls it, or a step with no hop at all must each fail it."""

import argparse
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import architecture_paths_test as paths  # noqa: E402

ROOT = None


def road(*steps):
    return paths.ROAD_HEADING + "\n\n" + "\n".join(f"{i}. {step}" for i, step in enumerate(steps, 1)) + "\n"


class HopsTest(unittest.TestCase):
    def test_a_hop_in_the_file_that_defines_it_passes(self):
        text = road("`platform/bluetooth/Stack.cpp:Stack::setMode`", "`platform/bluetooth/Bluetooth.cpp:BthSetMode`")
        self.assertEqual(paths.check(ROOT, text), [])

    def test_a_hop_naming_another_file_fails(self):
        # Stack::setMode exists, only not in the backend's file.
        text = road("`platform/bluetooth/backends/bluez/BluezBackend.cpp:Stack::setMode`")
        self.assertEqual(paths.check(ROOT, text), ["not defined there: platform/bluetooth/backends/bluez/BluezBackend.cpp:Stack::setMode"])

    def test_a_file_that_only_calls_the_function_does_not_define_it(self):
        # radio/CBluetoothRadio.cpp calls BthSetMode; the stack's calls file defines it.
        text = road("`radio/CBluetoothRadio.cpp:BthSetMode`")
        self.assertEqual(paths.check(ROOT, text), ["not defined there: radio/CBluetoothRadio.cpp:BthSetMode"])

    def test_a_declaration_is_not_a_definition(self):
        text = road("`platform/bluetooth/Stack.h:Stack::setMode`", "`platform/bluetooth/Stack.h:setMode`")
        self.assertEqual(
            paths.check(ROOT, text),
            ["not defined there: platform/bluetooth/Stack.h:Stack::setMode", "not defined there: platform/bluetooth/Stack.h:setMode"],
        )

    def test_a_hop_in_a_missing_file_is_a_missing_path(self):
        text = road("`platform/bluetooth/Nowhere.cpp:Stack::setMode`")
        self.assertEqual(paths.check(ROOT, text), ["no such path: platform/bluetooth/Nowhere.cpp"])

    def test_a_step_without_a_hop_fails(self):
        text = road("`platform/bluetooth/Stack.cpp:Stack::setMode`", "the stack, in `platform/bluetooth/Stack.cpp`")
        self.assertEqual(paths.check(ROOT, text), ["a step that names no file:function hop: 2. the stack, in `platform/bluetooth/Stack.cpp`"])

    def test_a_map_without_a_road_fails(self):
        self.assertEqual(paths.check(ROOT, "`platform/bluetooth/Stack.cpp`"), ["the document has no road of a radio change"])


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    args, rest = parser.parse_known_args()
    ROOT = args.root
    unittest.main(argv=[sys.argv[0]] + rest)
