"""Checks that the localised files are what their names claim before they are shipped: each .dll a
32-bit PE DLL, as the 32-bit host loads its resource libraries, and each .chm a compiled HTML help
file (it begins with the ITSF header). A text placeholder, a 64-bit library or an executable under
a library's name is named with what it is instead.

usage: media_check.py LOCALISED_DIR PATH...   one line per file that fails; exits 1 if any does
"""
import os
import sys

import pe_file

IMAGE_FILE_DLL = 0x2000
HELP_FILE_SIGNATURE = b"ITSF"


def dll_problem(data):
    """Why the bytes are not a 32-bit PE DLL; None when they are one."""
    try:
        pe = pe_file.PeFile(data, "")
    except (pe_file.PeError, IndexError, ValueError) as error:
        return "not a PE file (%s)" % error
    if pe.machine != pe_file.MACHINE_I386 or pe.is_pe32_plus:
        return "not a 32-bit library (machine %#06x%s)" % (pe.machine, ", PE32+" if pe.is_pe32_plus else "")
    characteristics = int.from_bytes(data[pe.pe_offset + 22:pe.pe_offset + 24], "little")
    if not characteristics & IMAGE_FILE_DLL:
        return "a PE executable, not a DLL"
    return None


def help_file_problem(data):
    """Why the bytes are not a compiled HTML help file; None when they are one."""
    if data[:4] != HELP_FILE_SIGNATURE:
        return "not a compiled HTML help file (no ITSF header; it begins with %r)" % data[:4]
    return None


CHECKS = {".dll": dll_problem, ".chm": help_file_problem}


def problems(folder, paths):
    found = []
    for path in paths:
        check = CHECKS.get(os.path.splitext(path)[1].lower())
        if check is None:
            continue
        with open(os.path.join(folder, path), "rb") as f:
            problem = check(f.read())
        if problem:
            found.append("%s: %s" % (path, problem))
    return found


def main(argv):
    if len(argv) < 3:
        print(__doc__.split("\n\n")[1].strip(), file=sys.stderr)
        return 2
    found = problems(argv[1], argv[2:])
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
