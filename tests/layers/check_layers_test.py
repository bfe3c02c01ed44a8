#!/usr/bin/env python3
"""The layer check on copies of the tree: it passes on the tree as it is and
fails, naming the place, on each kind of fault planted in a copy.

Usage: check_layers_test.py ROOT
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", ".."))
CHECK = os.path.join(ROOT, "scripts", "check-layers")


def copy_tree(into):
    for part in ("src", "tests"):
        shutil.copytree(os.path.join(ROOT, part), os.path.join(into, part),
                        ignore=shutil.ignore_patterns("build*", "*.o"))


def run_check(root):
    result = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True, timeout=120)
    return result.returncode, result.stdout + result.stderr


def append(path, text):
    with open(path, "a", encoding="utf-8") as f:
        f.write(text)


def replace(path, old, new):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    assert old in text, (path, old)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text.replace(old, new, 1))


class LayerCheck(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.root = self.dir.name
        copy_tree(self.root)

    def tearDown(self):
        self.dir.cleanup()

    def path(self, *parts):
        return os.path.join(self.root, *parts)

    def assert_fails_with(self, *texts):
        code, out = run_check(self.root)
        self.assertEqual(code, 1, out)
        for text in texts:
            self.assertIn(text, out)

    def test_tree_as_it_is_passes(self):
        code, out = run_check(self.root)
        self.assertEqual(code, 0, out)
        self.assertIn("hold to their layers", out)

    def test_upward_include_fails(self):
        append(self.path("src", "engine", "world.cpp"), '#include "game/game.h"\n')
        self.assert_fails_with("src/engine/world.cpp:", '"game/game.h"', "does not allow `game`")

    def test_include_of_the_folder_beside_fails(self):
        append(self.path("src", "net", "packet.cpp"), '#include "sound/mixer.h"\n')
        self.assert_fails_with("src/net/packet.cpp:", "does not allow `sound`")

    def test_upward_include_in_a_folders_tests_fails(self):
        append(self.path("tests", "engine", "world_test.cpp"), '#include "actors/actors.h"\n')
        self.assert_fails_with("tests/engine/world_test.cpp:", "does not allow `actors`")

    def test_readme_allowing_a_folder_above_fails(self):
        replace(self.path("src", "engine", "README.md"), "May include: `runtime`, `platform`.",
                "May include: `runtime`, `platform`, `actors`.")
        self.assert_fails_with("src/engine/README.md: may include `actors` (layer 7)")

    def test_readme_layer_disagreeing_with_the_order_fails(self):
        replace(self.path("src", "engine", "README.md"), "Layer 5.", "Layer 6.")
        self.assert_fails_with("src/engine/README.md: says layer 6, src/program/README.md has 5")

    def test_library_header_outside_its_files_fails(self):
        append(self.path("src", "engine", "world.cpp"), "#include <SDL.h>\n")
        append(self.path("src", "platform", "input.h"), "#include <SDL.h>\n")
        append(self.path("src", "sound", "mix.cpp"), "#include <fluidsynth.h>\n")
        append(self.path("src", "net", "packet.cpp"), "#include <sys/socket.h>\n")
        self.assert_fails_with("src/engine/world.cpp:", "src/platform/input.h:", "src/sound/mix.cpp:",
                               "src/net/packet.cpp:")


if __name__ == "__main__":
    unittest.main(verbosity=2)
