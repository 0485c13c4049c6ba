"""What a build tree says of itself: the build settings it was configured with and where its
programs are, from the build-tree.env that CMake writes into it (cmake/build_tree.cmake).
scripts/lib/build-tree.sh reads the same file for the shell scripts."""
import os

FILE_NAME = "build-tree.env"


def read(build_dir):
    """NAME -> value: each build setting (INSTALLER_EXE_NAME, ...) and each program's path under its
    target's name (installer, window_driver, ...). The value is the rest of its line, as it is."""
    with open(os.path.join(build_dir, FILE_NAME), encoding="utf-8") as lines:
        return dict(line.rstrip("\n").partition("=")[::2] for line in lines)
