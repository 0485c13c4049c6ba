"""Tells which changes in a git working tree can reach a build made from it, so that release
media name a commit only when they were built from exactly that commit.

A change to a tracked file always counts, and so does an untracked file inside a folder that the
repository tracks (a source file not yet added is compiled all the same) or one that CMake reads at
the top (CMakeUserPresets.json, which `cmake --preset` merges in). An untracked file in a folder of
its own at the top, such as the localised files, a certificate or the media written beside the
sources, reaches no build and does not count; neither does what .gitignore lists.

usage: source_tree.py changes REPO   prints git's status line of each change that counts
"""
import subprocess
import sys

# Untracked files at the top of the tree that the build reads although no tracked file names them.
READ_AT_THE_TOP = {"CMakeUserPresets.json"}


def _git(repo, *arguments):
    return subprocess.run(["git", "-C", repo, *arguments], check=True, capture_output=True).stdout.decode()


def tracked_folders(repo):
    """The top-level folders that hold tracked files."""
    return {path.split("/", 1)[0] for path in _git(repo, "ls-files", "-z").split("\0") if "/" in path}


def status_entries(repo):
    """(status, path) of every change that git reports, each untracked file by itself."""
    fields = iter(_git(repo, "status", "--porcelain=v1", "-z", "--untracked-files=all").split("\0"))
    for field in fields:
        if not field:
            continue
        status, path = field[:2], field[3:]
        if status[0] in "RC":
            next(fields)  # a rename or copy names its origin in the next field
        yield status, path


def reaches_the_build(status, path, folders):
    if status != "??":
        return True
    top = path.split("/", 1)[0]
    return top in folders if "/" in path else path in READ_AT_THE_TOP


def changes(repo):
    folders = tracked_folders(repo)
    return ["%s %s" % (status, path) for status, path in status_entries(repo)
            if reaches_the_build(status, path, folders)]


def main(argv):
    if len(argv) != 3 or argv[1] != "changes":
        print(__doc__.split("usage: ")[1].strip(), file=sys.stderr)
        return 2
    for line in changes(argv[2]):
        print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
