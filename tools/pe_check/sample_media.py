"""Writes a sample localised folder for trying and testing the release media: each .dll a small
32-bit PE DLL whose only section holds a line that names the file, each .chm a file that begins
with the ITSF header of compiled HTML help followed by such a line. The same paths give the same
bytes wherever and whenever they are written, so builds that list them have nothing to redo.

usage: sample_media.py DIR TEXT [PATH=MIN_SIZE...] < PATHS
  one file per line of PATHS under DIR, its line "TEXT PATH"; a PATH=MIN_SIZE argument repeats
  that file's line until it is at least MIN_SIZE bytes long
"""
import os
import struct
import sys

FILE_ALIGNMENT = 0x200
SECTION_ALIGNMENT = 0x1000
DLL_CHARACTERISTICS = 0x0002 | 0x0100 | 0x2000  # executable image, 32-bit machine, DLL
SECTION_CHARACTERISTICS = 0x40000040  # initialised data, readable


def _aligned(size, alignment):
    return (size + alignment - 1) // alignment * alignment


def pe_dll(payload):
    """A 32-bit PE DLL without code whose one data section holds payload."""
    raw_size = _aligned(len(payload), FILE_ALIGNMENT)
    dos = b"MZ" + b"\0" * 58 + struct.pack("<I", 0x40)
    coff = struct.pack("<HHIIIHH", 0x014C, 1, 0, 0, 0, 0xE0, DLL_CHARACTERISTICS)
    optional = struct.pack("<HBBIIIIIIIIIHHHHHHIIIIHHIIIIII", 0x10B, 0, 0, 0, raw_size, 0, 0,
                           SECTION_ALIGNMENT, SECTION_ALIGNMENT, 0x10000000, SECTION_ALIGNMENT,
                           FILE_ALIGNMENT, 5, 1, 0, 0, 5, 1, 0,
                           SECTION_ALIGNMENT + _aligned(len(payload), SECTION_ALIGNMENT), FILE_ALIGNMENT,
                           0, 2, 0, 0x100000, 0x1000, 0x100000, 0x1000, 0, 16)
    optional += b"\0" * 8 * 16
    section = struct.pack("<8sIIIIIIHHI", b".rdata", len(payload), SECTION_ALIGNMENT, raw_size,
                          FILE_ALIGNMENT, 0, 0, 0, 0, SECTION_CHARACTERISTICS)
    headers = dos + b"PE\0\0" + coff + optional + section
    return headers.ljust(FILE_ALIGNMENT, b"\0") + payload.ljust(raw_size, b"\0")


def help_file(payload):
    """The ITSF header of a compiled HTML help file (version 3, 0x60 bytes), then payload."""
    header = b"ITSF" + struct.pack("<III", 3, 0x60, 1)
    return header.ljust(0x60, b"\0") + payload


def sample(path, text, min_size):
    line = ("%s %s\n" % (text, path)).encode("ascii")
    payload = line * max(1, -(-min_size // len(line)))
    return help_file(payload) if path.lower().endswith(".chm") else pe_dll(payload)


def main(argv):
    if len(argv) < 3:
        print(__doc__.split("\n\n")[1].strip(), file=sys.stderr)
        return 2
    folder, text = argv[1], argv[2]
    min_sizes = {path: int(size) for path, size in (argument.rsplit("=", 1) for argument in argv[3:])}
    for path in sys.stdin.read().splitlines():
        target = os.path.join(folder, path)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "wb") as f:
            f.write(sample(path, text, min_sizes.get(path, 0)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
