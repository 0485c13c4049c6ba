"""The facts of the product that the release and bench tools read, each read here and nowhere else:
the files of the media and the plan of set 810 that the bench installs, both from the product's
table (install/resource_sets.toml, through tools/facts), and the installer's file name in a build
folder."""
import functools
import os
import sys

import build_tree

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(REPO, "tools", "facts"))
import facts  # noqa: E402  (found through the path above)


@functools.lru_cache(maxsize=None)
def table():
    """The product's table of sets, read and checked once."""
    return facts.load(facts.TABLE)


def media_files():
    """The files that the media's dll folder holds, as the installer's copy plans read them."""
    return sorted(facts.media_files(table()))


def set_810_plan():
    """Set 810's copies: the source under the media's dll folder and the target's file name in the
    host's programs folder."""
    return [(source, target.split("/")[-1]) for folder, source, target in facts.steps(table())
            if folder == "810"]


def installer_name(build_dir):
    """The installer's file name in a build folder, as its configuration set it."""
    return os.path.basename(build_tree.read(build_dir)["installer"])
