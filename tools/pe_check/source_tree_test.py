"""The working-tree check of the release media on a small repository: which changes make a tree
unfit to name its commit, and which files beside the sources leave it clean."""
import os
import subprocess
import tempfile
import unittest

import source_tree


def write(root, path, text="x\n"):
    os.makedirs(os.path.dirname(os.path.join(root, path)) or root, exist_ok=True)
    with open(os.path.join(root, path), "w") as f:
        f.write(text)


class ChangesTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory()
        self.repo = self.scratch.name
        for path in ("CMakeLists.txt", "app/main.cpp", "install/sets/810.txt", ".gitignore"):
            write(self.repo, path, "build/\n" if path == ".gitignore" else "x\n")
        self.git("init", "--quiet")
        self.git("add", ".")
        self.git("-c", "user.name=t", "-c", "user.email=t@t", "commit", "--quiet", "-m", "sources")

    def tearDown(self):
        self.scratch.cleanup()

    def git(self, *arguments):
        subprocess.run(["git", "-C", self.repo, *arguments], check=True, capture_output=True)

    def test_a_clean_tree_has_no_changes(self):
        self.assertEqual(source_tree.changes(self.repo), [])

    def test_files_beside_the_sources_leave_the_tree_clean(self):
        # What the release steps write at the top: the localised files, a certificate, the media.
        for path in ("localised/810/MainTextEN.dll", "cert/test.pfx", "release/BUILDINFO",
                     "merako8-cestina-1.00.0007.zip", "signed.exe", "build/dist/CMakeCache.txt"):
            write(self.repo, path)
        self.assertEqual(source_tree.changes(self.repo), [])

    def test_changes_that_reach_the_build(self):
        cases = [
            ("a tracked file changed", lambda: write(self.repo, "app/main.cpp", "y\n"), [" M app/main.cpp"]),
            ("a tracked file removed", lambda: os.remove(os.path.join(self.repo, "CMakeLists.txt")),
             [" D CMakeLists.txt"]),
            ("a new source file", lambda: write(self.repo, "app/new.cpp"), ["?? app/new.cpp"]),
            ("a new file deep in a source folder", lambda: write(self.repo, "install/sets/extra/a.txt"),
             ["?? install/sets/extra/a.txt"]),
            ("CMake's user presets at the top", lambda: write(self.repo, "CMakeUserPresets.json"),
             ["?? CMakeUserPresets.json"]),
            ("a staged rename", lambda: self.git("mv", "app/main.cpp", "app/start.cpp"),
             ["R  app/start.cpp"]),
        ]
        for description, change, expected in cases:
            with self.subTest(description):
                change()
                write(self.repo, "localised/86/MainTextEN.dll")
                self.assertEqual(source_tree.changes(self.repo), expected)
                self.git("reset", "--quiet", "--hard")
                self.git("clean", "--quiet", "-fdx")


if __name__ == "__main__":
    unittest.main()
