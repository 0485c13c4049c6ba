"""The build tree's own description, read by Python and by the shell scripts' function: both give
every value as CMake wrote it, spaces, signs and all."""
import os
import subprocess
import tempfile
import unittest

import build_tree

SHELL_READER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../scripts/lib/build-tree.sh")
# As cmake/build_tree.cmake writes them: values that a naive split or a trimming read would change.
LINES = {
    "INSTALLER_RIGHTS_LINE": "Copyright      2026 DUNVEL, s.r.o. ",
    "INSTALLER_APP_TITLE": "Instalace češtiny Merako 8",
    "INSTALLER_SUPPORT_PHONES": "+420 555 010 101, +420 555 010 102",
    "INSTALLER_PAYLOAD_DIR": "",
    "INSTALLER_MAKER_WEB_HOST": "www.dunvel.cz/?q=",
    "installer": "/build/release/app/merako8-cestina.exe",
}


def shell_value(build_dir, name):
    return subprocess.run(["bash", "-c", '. "$0" && build_tree_value "$1" "$2"', SHELL_READER, build_dir, name],
                          capture_output=True, text=True, encoding="utf-8")


class BuildTreeTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory()
        self.tree = self.scratch.name
        with open(os.path.join(self.tree, build_tree.FILE_NAME), "w", encoding="utf-8") as f:
            f.writelines("%s=%s\n" % line for line in LINES.items())

    def tearDown(self):
        self.scratch.cleanup()

    def test_both_readers_give_each_value_as_written(self):
        values = build_tree.read(self.tree)
        self.assertEqual(values, LINES)
        for name, value in LINES.items():
            with self.subTest(name=name):
                result = shell_value(self.tree, name)
                self.assertEqual((result.returncode, result.stdout), (0, value + "\n"))

    def test_the_shell_reader_fails_naming_what_is_missing(self):
        for tree, name, message in ((self.tree, "window_driver", "has no window_driver"),
                                    (os.path.join(self.tree, "none"), "installer", "not a configured build tree")):
            with self.subTest(tree=tree, name=name):
                result = shell_value(tree, name)
                self.assertEqual((result.returncode, result.stdout), (1, ""))
                self.assertIn(message, result.stderr)


if __name__ == "__main__":
    unittest.main()
