"""A small reader of Windows PE executables: headers, sections, imports and resources.

Only what the release checks and the benchmark need, with the standard library alone, so the
executable can be looked at on Linux without any Windows SDK tool.
"""
import struct
import sys

MACHINE_I386 = 0x014C
MACHINE_AMD64 = 0x8664
SUBSYSTEM_WINDOWS_GUI = 2
SUBSYSTEM_WINDOWS_CUI = 3

RT_ICON = 3
RT_GROUP_ICON = 14
RT_VERSION = 16
RT_MANIFEST = 24

IMPORT_DIRECTORY = 1
RESOURCE_DIRECTORY = 2
CERTIFICATE_DIRECTORY = 4
DELAY_IMPORT_DIRECTORY = 13

DIRECTORY_NAMES = ["export", "import", "resource", "exception", "certificate", "base relocation", "debug",
                   "architecture", "global pointer", "TLS", "load configuration", "bound import",
                   "import address", "delay import", "CLR runtime", "reserved"]

# Header fields by (offset, size), for naming where two builds differ. COFF header first, then the
# optional header fields that a build could vary (offsets are the same in PE32 and PE32+).
COFF_FIELDS = [(0, 2, "Machine"), (2, 2, "NumberOfSections"), (4, 4, "TimeDateStamp"),
               (8, 4, "PointerToSymbolTable"), (12, 4, "NumberOfSymbols"), (16, 2, "SizeOfOptionalHeader"),
               (18, 2, "Characteristics")]
OPTIONAL_FIELDS = [(2, 1, "MajorLinkerVersion"), (3, 1, "MinorLinkerVersion"), (4, 4, "SizeOfCode"),
                   (8, 4, "SizeOfInitializedData"), (16, 4, "AddressOfEntryPoint"), (56, 4, "SizeOfImage"),
                   (60, 4, "SizeOfHeaders"), (64, 4, "CheckSum"), (68, 2, "Subsystem"), (70, 2, "DllCharacteristics")]


class PeError(Exception):
    """The file is not a PE executable this reader understands."""


class Section:
    def __init__(self, name, virtual_address, virtual_size, raw_offset, raw_size):
        self.name = name
        self.virtual_address = virtual_address
        self.virtual_size = virtual_size
        self.raw_offset = raw_offset
        self.raw_size = raw_size


class PeFile:
    def __init__(self, data, path):
        self.data = data
        self.path = path
        if data[:2] != b"MZ":
            raise PeError("no MZ header")
        pe_offset = self._u32(0x3C)
        if data[pe_offset:pe_offset + 4] != b"PE\0\0":
            raise PeError("no PE signature")
        self.pe_offset = pe_offset
        coff = pe_offset + 4
        self.machine, section_count = struct.unpack_from("<HH", data, coff)
        optional_size = self._u16(coff + 16)
        optional = coff + 20
        self.optional_offset = optional
        magic = self._u16(optional)
        if magic not in (0x10B, 0x20B):
            raise PeError("unknown optional header magic %#x" % magic)
        self.is_pe32_plus = magic == 0x20B
        self.major_subsystem_version, self.minor_subsystem_version = struct.unpack_from("<HH", data, optional + 48)
        self.subsystem = self._u16(optional + 68)
        directories = optional + (112 if self.is_pe32_plus else 96)
        self.directories_offset = directories
        directory_count = self._u32(directories - 4)
        self.directories = [struct.unpack_from("<II", data, directories + 8 * i) for i in range(directory_count)]
        self.sections = []
        table = optional + optional_size
        self.section_table_offset = table
        for i in range(section_count):
            entry = table + 40 * i
            name = data[entry:entry + 8].rstrip(b"\0").decode("ascii", "replace")
            vsize, vaddr, rsize, roffset = struct.unpack_from("<IIII", data, entry + 8)
            self.sections.append(Section(name, vaddr, vsize, roffset, rsize))

    def _u16(self, offset):
        return struct.unpack_from("<H", self.data, offset)[0]

    def _u32(self, offset):
        return struct.unpack_from("<I", self.data, offset)[0]

    def offset_of(self, rva):
        for section in self.sections:
            if section.virtual_address <= rva < section.virtual_address + max(section.virtual_size, section.raw_size):
                return section.raw_offset + rva - section.virtual_address
        raise PeError("address %#x lies in no section" % rva)

    def _c_string(self, rva):
        start = self.offset_of(rva)
        return self.data[start:self.data.index(b"\0", start)].decode("ascii", "replace")

    def _directory(self, index):
        return self.directories[index] if index < len(self.directories) else (0, 0)

    def imported_dlls(self):
        """Names of the DLLs in the import and delay-import tables, as written in the file."""
        return [dll for dll, _ in self._import_descriptors()]

    def imported_functions(self):
        """(DLL, function) for every function imported by the import and delay-import tables, in
        the file's order; a function imported by ordinal is written "#" and its ordinal."""
        return [(dll, function) for dll, lookup_table in self._import_descriptors()
                for function in self._lookup_table(lookup_table)]

    def _import_descriptors(self):
        """(DLL name, address of its table of imported names) for each DLL the file imports from."""
        found = []
        rva, size = self._directory(IMPORT_DIRECTORY)
        if rva and size:
            entry = self.offset_of(rva)
            while True:
                names, _, _, name_rva = struct.unpack_from("<IIII", self.data, entry)
                if name_rva == 0:
                    break
                found.append((self._c_string(name_rva), names))
                entry += 20
        rva, size = self._directory(DELAY_IMPORT_DIRECTORY)
        if rva and size:
            entry = self.offset_of(rva)
            while True:
                # The current form of the descriptor, whose addresses are relative to the image.
                _, name_rva, _, _, names = struct.unpack_from("<IIIII", self.data, entry)
                if name_rva == 0:
                    break
                found.append((self._c_string(name_rva), names))
                entry += 32
        return found

    def _lookup_table(self, rva):
        """The functions a table of imported names lists: by name, or "#" and the ordinal."""
        width, by_ordinal = (8, 1 << 63) if self.is_pe32_plus else (4, 1 << 31)
        offset = self.offset_of(rva)
        functions = []
        while True:
            entry = int.from_bytes(self.data[offset:offset + width], "little")
            if entry == 0:
                break
            # A name entry points at a two-byte hint followed by the name.
            functions.append("#%d" % (entry & 0xFFFF) if entry & by_ordinal else self._c_string(entry + 2))
            offset += width
        return functions

    def resources(self):
        """Every resource as a dict: (type, name, language) -> bytes. Named entries keep their name."""
        rva, size = self._directory(RESOURCE_DIRECTORY)
        if not rva or not size:
            return {}
        base = self.offset_of(rva)
        found = {}
        for type_id, type_dir in self._resource_entries(base, base):
            for name_id, name_dir in self._resource_entries(base, type_dir):
                for language, leaf in self._resource_entries(base, name_dir):
                    data_rva, data_size = struct.unpack_from("<II", self.data, leaf)
                    start = self.offset_of(data_rva)
                    found[(type_id, name_id, language)] = self.data[start:start + data_size]
        return found

    def _resource_entries(self, base, directory):
        named, numbered = struct.unpack_from("<HH", self.data, directory + 12)
        for i in range(named + numbered):
            ident, target = struct.unpack_from("<II", self.data, directory + 16 + 8 * i)
            if ident & 0x80000000:
                name_offset = base + (ident & 0x7FFFFFFF)
                length = self._u16(name_offset)
                ident = self.data[name_offset + 2:name_offset + 2 + 2 * length].decode("utf-16-le")
            yield ident, base + (target & 0x7FFFFFFF)

    def part_at(self, offset):
        """Names the part of the file that holds the byte at offset: a header field, a section, the
        signature or what lies beyond the sections."""
        coff = self.pe_offset + 4
        if offset < self.pe_offset:
            return "DOS header and stub"
        if offset < coff:
            return "PE signature"
        if offset < self.optional_offset:
            return "COFF header, " + _field_at(COFF_FIELDS, offset - coff)
        if offset < self.directories_offset:
            return "optional header, " + _field_at(OPTIONAL_FIELDS, offset - self.optional_offset)
        if offset < self.section_table_offset:
            index = (offset - self.directories_offset) // 8
            return "data directory entry of the %s table" % DIRECTORY_NAMES[index]
        if offset < self.section_table_offset + 40 * len(self.sections):
            return "section table, entry of %s" % self.sections[(offset - self.section_table_offset) // 40].name
        for section in self.sections:
            if section.raw_offset <= offset < section.raw_offset + section.raw_size:
                return "section %s, %#x bytes into it" % (section.name, offset - section.raw_offset)
        # The certificate table is the one directory that gives a file offset, not an address.
        start, size = self._directory(CERTIFICATE_DIRECTORY)
        if start <= offset < start + size:
            return "certificate table (the signature)"
        if offset < min((s.raw_offset for s in self.sections if s.raw_size), default=len(self.data)):
            return "padding after the section table"
        return "past the last section"

    def section_size(self, name):
        """Bytes of the named section in the file; 0 when there is none."""
        return sum(s.raw_size for s in self.sections if s.name == name)


def _field_at(fields, relative):
    for start, size, name in fields:
        if start <= relative < start + size:
            return name
    return "byte %#x" % relative


def first_difference(first, second):
    """(offset, part) of the first byte in which two executables differ, the part named in the
    first one; None when they are the same. A length difference counts at the shorter's end."""
    for offset, (a, b) in enumerate(zip(first.data, second.data)):
        if a != b:
            break
    else:
        if len(first.data) == len(second.data):
            return None
        offset = min(len(first.data), len(second.data))
    return offset, first.part_at(offset) if offset < len(first.data) else "past the end of the file"


def read(path):
    with open(path, "rb") as f:
        return PeFile(f.read(), path)


class VersionInfo:
    """The parts of a VS_VERSIONINFO resource that a release is checked against."""

    def __init__(self, file_version, product_version, strings, translations):
        self.file_version = file_version          # (a, b, c, d)
        self.product_version = product_version    # (a, b, c, d)
        self.strings = strings                    # {table key: {name: value}}
        self.translations = translations          # [(language, code page)]


def parse_version_info(block):
    length, value_length, _, key, value_at, children_at = _version_node(block, 0)
    if key != "VS_VERSION_INFO":
        raise PeError("version resource has key %r" % key)
    if value_length < 52 or struct.unpack_from("<I", block, value_at)[0] != 0xFEEF04BD:
        raise PeError("version resource has no fixed file information")
    file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<IIII", block, value_at + 8)
    strings, translations = {}, []
    for child_key, child_at, child_end in _version_children(block, children_at, length):
        if child_key == "StringFileInfo":
            for table_key, table_at, table_end in _children_of(block, child_at, child_end):
                strings[table_key] = _string_table(block, table_at, table_end)
        elif child_key == "VarFileInfo":
            for var_key, var_at, _ in _children_of(block, child_at, child_end):
                if var_key == "Translation":
                    translations += _translations(block, var_at)
    return VersionInfo(_split(file_ms, file_ls), _split(product_ms, product_ls), strings, translations)


def _split(ms, ls):
    return (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)


def _align4(offset):
    return (offset + 3) & ~3


def _version_node(block, at):
    """(length, value length, type, key, offset of the value, offset of the first child)."""
    length, value_length, value_type = struct.unpack_from("<HHH", block, at)
    key_end = at + 6
    while block[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = block[at + 6:key_end].decode("utf-16-le")
    value_at = _align4(key_end + 2)
    value_bytes = value_length * 2 if value_type == 1 else value_length
    return length, value_length, value_type, key, value_at, _align4(value_at + value_bytes)


def _version_children(block, at, end):
    """(key, offset of the node, offset of its end) for each child node in [at, end)."""
    while at < end:
        length = struct.unpack_from("<H", block, at)[0]
        if length == 0:
            break
        _, _, _, key, _, _ = _version_node(block, at)
        yield key, at, at + length
        at = _align4(at + length)


def _children_of(block, node_at, node_end):
    _, _, _, _, _, first = _version_node(block, node_at)
    return _version_children(block, first, node_end)


def _string_table(block, at, end):
    table = {}
    for name, node_at, node_end in _children_of(block, at, end):
        _, value_length, _, _, value_at, _ = _version_node(block, node_at)
        raw = block[value_at:min(value_at + 2 * value_length, node_end)].decode("utf-16-le")
        table[name] = raw.split("\0", 1)[0]
    return table


def _translations(block, var_at):
    _, value_length, _, _, value_at, _ = _version_node(block, var_at)
    pairs = struct.iter_unpack("<HH", block[value_at:value_at + value_length])
    return list(pairs)


def main(argv):
    """sizes EXE: prints the file size and the sizes of its .text and .rsrc sections in bytes.
    difference EXE OTHER_EXE: prints where the two first differ and exits 1, or exits 0 when they
    are the same."""
    if len(argv) == 3 and argv[1] == "sizes":
        pe = read(argv[2])
        print(len(pe.data), pe.section_size(".text"), pe.section_size(".rsrc"))
        return 0
    if len(argv) == 4 and argv[1] == "difference":
        found = first_difference(read(argv[2]), read(argv[3]))
        if found is None:
            return 0
        print("first difference at offset %#x: %s" % found)
        return 1
    print("usage: pe_file.py sizes EXE | pe_file.py difference EXE OTHER_EXE", file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
