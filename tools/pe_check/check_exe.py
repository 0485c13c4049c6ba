"""Checks the shipped 32-bit installer executable: what Windows XP needs to start it, what it may
load, and the resources that Windows shows about it (version, manifest, icon).

usage: check_exe.py [--self-test] EXE
Prints one line per check, ok or FAILED, then "check-exe: N passed, M failed"; exits 1 on a failure.
With --self-test it first proves on executables built for the purpose that each check can fail.
"""
import re
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

import pe_file
import self_test

# The oldest Windows the installer supports is XP (subsystem version 5.1); its loader refuses newer.
MAX_SUBSYSTEM_VERSION = (5, 1)

# System DLLs that are on every Windows from XP on and are loaded from the system folder. Anything
# else could be a run-time DLL that is not shipped, or one planted beside the installer.
ALLOWED_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll", "msvcrt.dll", "comctl32.dll",
                "comdlg32.dll", "shell32.dll", "shlwapi.dll", "ole32.dll", "oleaut32.dll", "version.dll",
                "psapi.dll"}

VERSION_NUMBERS = (1, 0, 0, 7)
STRING_TABLE = "040904B0"
VERSION_STRINGS = {
    "FileVersion": "1.00.0007",
    "ProductVersion": "1.00.0007",
    "CompanyName": "DUNVEL, s.r.o.",
    "FileDescription": "instalator cestiny",
}
TRANSLATIONS = [(0x0409, 1200)]
MANIFEST_ID = 1
EXECUTION_LEVEL = "requireAdministrator"


class Report:
    def __init__(self):
        self.results = []  # (name, passed, detail)

    def add(self, name, passed, detail=""):
        self.results.append((name, passed, detail))

    def failed_names(self):
        return [name for name, passed, _ in self.results if not passed]


def check(path):
    report = Report()
    try:
        pe = pe_file.read(path)
    except (OSError, pe_file.PeError, IndexError, ValueError) as error:
        report.add("readable PE executable", False, str(error))
        return report
    report.add("readable PE executable", True)
    _check_headers(pe, report)
    _check_imports(pe, report)
    resources = pe.resources()
    _check_version(resources, report)
    _check_manifest(resources, report)
    _check_icon(resources, report)
    return report


def _check_headers(pe, report):
    report.add("machine i386", pe.machine == pe_file.MACHINE_I386 and not pe.is_pe32_plus,
               "machine %#06x%s" % (pe.machine, ", PE32+" if pe.is_pe32_plus else ""))
    report.add("Windows GUI subsystem", pe.subsystem == pe_file.SUBSYSTEM_WINDOWS_GUI, "subsystem %d" % pe.subsystem)
    version = (pe.major_subsystem_version, pe.minor_subsystem_version)
    report.add("subsystem version at most 5.1", version <= MAX_SUBSYSTEM_VERSION, "version %d.%d" % version)


def _check_imports(pe, report):
    try:
        dlls = pe.imported_dlls()
    except (pe_file.PeError, IndexError, ValueError) as error:
        report.add("imports only system DLLs", False, str(error))
        return
    foreign = [dll for dll in dlls if dll.lower() not in ALLOWED_DLLS]
    report.add("imports only system DLLs", not foreign,
               ("not allowed: " + ", ".join(foreign)) if foreign else ", ".join(dlls))
    # A second reader of the same tables, so that a fault of this one cannot hide a DLL.
    listed = _objdump_dlls(pe)
    report.add("objdump lists the same DLLs", sorted(listed) == sorted(dlls),
               "objdump: %s; this reader: %s" % (", ".join(listed), ", ".join(dlls)))


def _objdump_dlls(pe):
    objdump = "x86_64-w64-mingw32-objdump" if pe.is_pe32_plus else "i686-w64-mingw32-objdump"
    try:
        dump = subprocess.run([objdump, "-p", pe.path], capture_output=True, text=True, check=True)
    except (OSError, subprocess.CalledProcessError) as error:
        return ["objdump failed: %s" % error]
    return re.findall(r"^\s*DLL Name: (\S+)", dump.stdout, re.MULTILINE)


def _resources_of_type(resources, type_id):
    return {(name, language): data for (kind, name, language), data in resources.items() if kind == type_id}


def _check_version(resources, report):
    blocks = list(_resources_of_type(resources, pe_file.RT_VERSION).values())
    if len(blocks) != 1:
        report.add("one version resource", False, "%d found" % len(blocks))
        return
    try:
        info = pe_file.parse_version_info(blocks[0])
    except (pe_file.PeError, IndexError, ValueError, UnicodeDecodeError) as error:
        report.add("one version resource", False, str(error))
        return
    report.add("one version resource", True)
    expected = ".".join(map(str, VERSION_NUMBERS))
    report.add("FILEVERSION " + expected, info.file_version == VERSION_NUMBERS, _dotted(info.file_version))
    report.add("PRODUCTVERSION " + expected, info.product_version == VERSION_NUMBERS, _dotted(info.product_version))
    tables = sorted(info.strings)
    strings = info.strings.get(STRING_TABLE)
    report.add("string table " + STRING_TABLE, tables == [STRING_TABLE], "tables: " + ", ".join(tables))
    for name, value in VERSION_STRINGS.items():
        actual = (strings or {}).get(name)
        report.add('%s "%s"' % (name, value), actual == value, "found %r" % actual)
    report.add("Translation 0x0409/1200", info.translations == TRANSLATIONS,
               "found " + ", ".join("%#06x/%d" % pair for pair in info.translations))


def _dotted(numbers):
    return ".".join(map(str, numbers))


def _check_manifest(resources, report):
    manifests = _resources_of_type(resources, pe_file.RT_MANIFEST)
    ids = sorted(str(name) for name, _ in manifests)
    data = [data for (name, _), data in manifests.items() if name == MANIFEST_ID]
    if len(data) != 1:
        report.add("manifest %d requires administrator" % MANIFEST_ID, False, "manifests: %s" % (ids or "none"))
        return
    level = _execution_level(data[0])
    report.add("manifest %d requires administrator" % MANIFEST_ID, level == EXECUTION_LEVEL, "level %r" % level)


def _execution_level(manifest):
    try:
        root = ElementTree.fromstring(manifest)
    except ElementTree.ParseError as error:
        return "unreadable XML: %s" % error
    levels = [element.get("level") for element in root.iter() if element.tag.endswith("requestedExecutionLevel")]
    return levels[0] if len(levels) == 1 else "%d requestedExecutionLevel elements" % len(levels)


def _check_icon(resources, report):
    groups = _resources_of_type(resources, pe_file.RT_GROUP_ICON)
    icon_ids = {name for name, _ in _resources_of_type(resources, pe_file.RT_ICON)}
    if not groups:
        report.add("icon group with its icons", False, "no icon group")
        return
    missing = set()
    for data in groups.values():
        count = int.from_bytes(data[4:6], "little")
        # GRPICONDIR entries are 14 bytes; the last two bytes name the RT_ICON resource.
        wanted = {int.from_bytes(data[6 + 14 * i + 12:6 + 14 * i + 14], "little") for i in range(count)}
        missing |= wanted - icon_ids
    report.add("icon group with its icons", not missing and bool(icon_ids),
               "missing icons %s" % sorted(missing) if missing else "%d icons" % len(icon_ids))


def print_report(report, prefix=""):
    for name, passed, detail in report.results:
        line = "%-8s%s%s" % ("ok" if passed else "FAILED", prefix, name)
        print(line + ("   (" + detail + ")" if detail and not passed else ""))


def main(argv):
    args = argv[1:]
    with_self_test = "--self-test" in args
    args = [a for a in args if a != "--self-test"]
    if len(args) != 1:
        print("usage: check_exe.py [--self-test] EXE", file=sys.stderr)
        return 2
    passed = failed = 0
    if with_self_test:
        self_passed, self_failed = self_test.run(check)
        passed, failed = passed + self_passed, failed + self_failed
    print("checking " + args[0])
    report = check(args[0])
    print_report(report)
    failed += len(report.failed_names())
    passed += len(report.results) - len(report.failed_names())
    print("check-exe: %d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
