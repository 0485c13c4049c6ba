"""The facts of the product that the release and bench tools read, each read here and nowhere else:
the files of the media, the plan of set 810 that the bench installs, and the installer's file name
in a build folder."""
import os

import build_tree

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))

# Set 810's copies, source under the media's dll folder and target in the host's programs folder.
SET_810_PLAN = [("810/MainTextEN.dll", "maintexten.dll"), ("810/MediaText.dll", "MediaText.dll"),
                ("810/CaptionTextEn.dll", "CaptionTextEn.dll"), ("merako.chm", "merako.chm")]


def media_files():
    """The files that the media's dll folder holds, as the installer's copy plans read them."""
    with open(os.path.join(REPO, "install", "media_files.txt")) as f:
        return sorted(line for line in f.read().splitlines() if line)


def set_810_plan():
    return SET_810_PLAN


def installer_name(build_dir):
    """The installer's file name in a build folder, as its configuration set it."""
    return os.path.basename(build_tree.read(build_dir)["installer"])
