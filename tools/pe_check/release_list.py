"""The release's list of files that the installer carries as resource IDR_RELEASE_LIST (RCDATA 201):
ASCII, one line per file under dll on the media, "SHA256 SIZE PATH" with 64 lower-case hex digits,
the size in decimal bytes and the path from the media root with "/" separators, each line ending
in LF (app/resources/resource_ids.h). Read here on its own, apart from the build that writes it,
so that a fault of the one shows against the other.

usage: release_list.py show EXE                   prints the list, or says that there is none
       release_list.py compare EXE LOCALISED_DIR  names every file in which the executable's list
                                                  and the folder differ; exits 1 if any does
"""
import hashlib
import os
import re
import sys

import pe_file

RT_RCDATA = 10
IDR_RELEASE_LIST = 201
MEDIA_FOLDER = "dll"

_LINE = re.compile(r"(?P<digest>\S*) (?P<size>\S*) (?P<path>.*)")
_DIGEST = re.compile(r"[0-9a-f]{64}")
_SIZE = re.compile(r"0|[1-9][0-9]*")
# What Windows forbids in a file name, and the separator that the list must not use.
_FORBIDDEN_IN_NAME = re.compile(r'[\\:*?"<>|]')


class Entry:
    def __init__(self, digest, size, path):
        self.digest, self.size, self.path = digest, size, path

    def __eq__(self, other):
        return (self.digest, self.size, self.path) == (other.digest, other.size, other.path)


def list_of(pe):
    """The bytes of the executable's list; None when it carries none."""
    found = [data for (kind, name, _), data in pe.resources().items()
             if kind == RT_RCDATA and name == IDR_RELEASE_LIST]
    if len(found) > 1:
        raise pe_file.PeError("%d lists of files" % len(found))
    return found[0] if found else None


def parse(data):
    """(entries, problems): the entries of a list, and what makes it malformed (empty when nothing)."""
    problems = []
    try:
        text = data.decode("ascii")
    except UnicodeDecodeError as error:
        return [], ["not ASCII: byte %#04x at offset %d" % (data[error.start], error.start)]
    if not text:
        return [], ["names no files"]
    if "\r" in text:
        problems.append("a carriage return (lines end in LF alone)")
    if not text.endswith("\n"):
        problems.append("the last line does not end in LF")
    entries, seen = [], set()
    lines = (text[:-1] if text.endswith("\n") else text).split("\n")
    for number, line in enumerate(lines, 1):
        entry, problem = _parse_line(line.rstrip("\r"))
        if problem:
            problems.append("line %d: %s: %r" % (number, problem, line))
            continue
        # Windows finds a file whatever the letter case, so two spellings would be one file.
        if entry.path.lower() in seen:
            problems.append("line %d: a second line for %s" % (number, entry.path))
        seen.add(entry.path.lower())
        entries.append(entry)
    return entries, problems


def _parse_line(line):
    match = _LINE.fullmatch(line)
    if not match:
        return None, "not \"SHA256 SIZE PATH\""
    digest, size, path = match.group("digest", "size", "path")
    if not _DIGEST.fullmatch(digest):
        return None, "the digest is not 64 lower-case hex digits"
    if not _SIZE.fullmatch(size):
        return None, "the size is not a decimal number"
    problem = _path_problem(path)
    if problem:
        return None, problem
    return Entry(digest, int(size), path), None


def _path_problem(path):
    if not re.fullmatch(r"[ -~]+", path):
        return "the path is empty or not printable ASCII"
    parts = path.split("/")
    if parts[0] != MEDIA_FOLDER or len(parts) < 2:
        return "the path does not lie under %s/" % MEDIA_FOLDER
    if any(part in ("", ".", "..") or _FORBIDDEN_IN_NAME.search(part) or part != part.strip() for part in parts):
        return "the path has an empty, relative or forbidden part"
    return None


def listing(folder):
    """The entries that the list of the localised folder must hold, sorted by path."""
    entries = []
    for parent, subfolders, files in os.walk(folder):
        subfolders.sort()
        for name in files:
            path = os.path.join(parent, name)
            with open(path, "rb") as f:
                data = f.read()
            relative = os.path.relpath(path, folder).replace(os.sep, "/")
            entries.append(Entry(hashlib.sha256(data).hexdigest(), len(data), MEDIA_FOLDER + "/" + relative))
    return sorted(entries, key=lambda entry: entry.path.encode())


def differences(listed, actual):
    """One line per file in which the executable's entries and the folder's differ."""
    by_path = {entry.path: entry for entry in listed}
    found = []
    for entry in actual:
        mine = by_path.pop(entry.path, None)
        if mine is None:
            found.append("not in the list: %s" % entry.path)
        elif mine.size != entry.size:
            found.append("other size: %s (%d bytes listed, %d in the folder)" % (entry.path, mine.size, entry.size))
        elif mine.digest != entry.digest:
            found.append("other content: %s (its SHA-256 differs)" % entry.path)
    found += ["listed but not in the folder: %s" % path for path in sorted(by_path)]
    return found


def main(argv):
    if len(argv) == 3 and argv[1] == "show":
        data = list_of(pe_file.read(argv[2]))
        if data is None:
            print("no list of files")
            return 1
        sys.stdout.write(data.decode("ascii", "replace"))
        return 0
    if len(argv) == 4 and argv[1] == "compare":
        data = list_of(pe_file.read(argv[2]))
        if data is None:
            print("carries no list of files")
            return 1
        entries, problems = parse(data)
        found = ["its list of files is malformed: " + problem for problem in problems]
        found += differences(entries, listing(argv[3]))
        for line in found:
            print(line)
        return 1 if found else 0
    print(__doc__.split("\n\n")[1].strip(), file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
