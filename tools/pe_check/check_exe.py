"""Checks the shipped 32-bit installer executable: what Windows XP needs to start it, what it may
load, and the resources that Windows shows about it (version, manifest, icon). Each imported
function must be one that Windows XP SP3 has, by the table in import_versions.py. It says whether
the executable carries the release's list of files and how many files it names; a malformed list
fails (release_list.py).

usage: check_exe.py [--self-test] [--version A.B.C.D] EXE
The version is the one that the build settings gave (1.0.0.7 when not given). Prints one line
per check, ok or FAILED, then "check-exe: N passed, M failed"; exits 1 on a failure. With --self-test it first proves on executables built for the purpose that each check can fail.
"""
import re
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

import import_versions
import pe_file
import release_list
import self_test

# The oldest Windows the installer supports is XP (subsystem version 5.1); its loader refuses newer.
MAX_SUBSYSTEM_VERSION = (5, 1)

# System DLLs that are on every Windows from XP on and are loaded from the system folder. Anything
# else could be a run-time DLL that is not shipped, or one planted beside the installer.
ALLOWED_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll", "msvcrt.dll", "comctl32.dll",
                "comdlg32.dll", "shell32.dll", "shlwapi.dll", "ole32.dll", "oleaut32.dll", "version.dll",
                "psapi.dll"}

DEFAULT_VERSION = (1, 0, 0, 7)
STRING_TABLE = "040904B0"
FIXED_STRINGS = {
    "CompanyName": "DUNVEL, s.r.o.",
    "FileDescription": "instalator cestiny",
}
TRANSLATIONS = [(0x0409, 1200)]
MANIFEST_ID = 1
EXECUTION_LEVEL = "requireAdministrator"
RELEASE_LIST_CHECK = "well-formed list of files"


class Report:
    def __init__(self):
        self.results = []  # (name, passed, detail)

    def add(self, name, passed, detail=""):
        self.results.append((name, passed, detail))

    def failed_names(self):
        return [name for name, passed, _ in self.results if not passed]


def version_strings(version):
    """The version resource's texts for a version A.B.0.D: A.BB.DDDD, as cmake/version.cmake writes."""
    text = "%d.%02d.%04d" % (version[0], version[1], version[3])
    return {"FileVersion": text, "ProductVersion": text, **FIXED_STRINGS}


def check(path, version=DEFAULT_VERSION):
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
    _check_version(resources, version, report)
    _check_manifest(resources, report)
    _check_icon(resources, report)
    _check_release_list(pe, report)
    return report


def _check_headers(pe, report):
    report.add("machine i386", pe.machine == pe_file.MACHINE_I386 and not pe.is_pe32_plus,
               "machine %#06x%s" % (pe.machine, ", PE32+" if pe.is_pe32_plus else ""))
    report.add("Windows GUI subsystem", pe.subsystem == pe_file.SUBSYSTEM_WINDOWS_GUI, "subsystem %d" % pe.subsystem)
    version = (pe.major_subsystem_version, pe.minor_subsystem_version)
    report.add("subsystem version at most 5.1", version <= MAX_SUBSYSTEM_VERSION, "version %d.%d" % version)


def _check_imports(pe, report):
    try:
        imports = pe.imported_functions()
    except (pe_file.PeError, IndexError, ValueError) as error:
        report.add("imports only system DLLs", False, str(error))
        return
    dlls = pe.imported_dlls()
    foreign = [dll for dll in dlls if dll.lower() not in ALLOWED_DLLS]
    report.add("imports only system DLLs", not foreign,
               ("not allowed: " + ", ".join(foreign)) if foreign else ", ".join(dlls))
    # A DLL that is not allowed has failed already; what it exports is no matter of Windows.
    faults = _version_faults([(dll, function) for dll, function in imports if dll.lower() in ALLOWED_DLLS])
    report.add("imports exist on Windows XP SP3", not faults, "; ".join(faults))
    # A second reader of the same tables, so that a fault of this one cannot hide an import.
    listed = _objdump_imports(pe)
    report.add("objdump lists the same imports", sorted(listed) == sorted(imports),
               _difference(listed, imports))


def _version_faults(imports):
    """What keeps the imports from loading on Windows XP SP3, by kind; empty when nothing does."""
    unlisted, too_new, unknown = [], [], []
    for dll, function in imports:
        name = "%s!%s" % (dll, function)
        release = import_versions.INTRODUCED.get(dll.lower(), {}).get(function)
        if release is None:
            unlisted.append(name)
        elif release not in import_versions.ON_WINDOWS_XP_SP3:
            unknown.append("%s (%s)" % (name, release))
        elif not import_versions.ON_WINDOWS_XP_SP3[release]:
            too_new.append("%s (%s)" % (name, release))
    table = "tools/pe_check/import_versions.py"
    groups = [("not in %s; look up the Windows release that introduced each and add it" % table, unlisted),
              ("newer than Windows XP SP3; look them up at run time instead", too_new),
              ("with a release that %s does not know" % table, unknown)]
    return ["%s: %s" % (label, ", ".join(names)) for label, names in groups if names]


def _objdump_imports(pe):
    """(DLL, function) for each import as objdump reads it; ordinals written as this reader does."""
    objdump = "x86_64-w64-mingw32-objdump" if pe.is_pe32_plus else "i686-w64-mingw32-objdump"
    try:
        dump = subprocess.run([objdump, "-p", pe.path], capture_output=True, text=True, check=True)
    except (OSError, subprocess.CalledProcessError) as error:
        return [("objdump failed", str(error))]
    imports = []
    for table in re.split(r"^\s*DLL Name: ", dump.stdout, flags=re.MULTILINE)[1:]:
        dll, _, rest = table.partition("\n")
        # One line per function: its table entry, the hint or ordinal, the name or "<none>".
        for ordinal, name in re.findall(r"^\t[0-9a-f]+\t\s*(\d+)\s+(\S+)$", rest.split("\n\n")[0], re.MULTILINE):
            imports.append((dll.strip(), "#" + ordinal if name == "<none>" else name))
    return imports


def _difference(objdump_imports, own_imports):
    only_objdump = sorted(set(objdump_imports) - set(own_imports))
    only_own = sorted(set(own_imports) - set(objdump_imports))
    return "only objdump: %s; only this reader: %s" % (_joined(only_objdump), _joined(only_own))


def _joined(imports):
    return ", ".join("%s!%s" % pair for pair in imports) or "none"


def _resources_of_type(resources, type_id):
    return {(name, language): data for (kind, name, language), data in resources.items() if kind == type_id}


def _check_version(resources, version, report):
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
    expected = _dotted(version)
    report.add("FILEVERSION " + expected, info.file_version == version, _dotted(info.file_version))
    report.add("PRODUCTVERSION " + expected, info.product_version == version, _dotted(info.product_version))
    tables = sorted(info.strings)
    strings = info.strings.get(STRING_TABLE)
    report.add("string table " + STRING_TABLE, tables == [STRING_TABLE], "tables: " + ", ".join(tables))
    for name, value in version_strings(version).items():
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


def _check_release_list(pe, report):
    try:
        data = release_list.list_of(pe)
    except (pe_file.PeError, IndexError, ValueError) as error:
        report.add(RELEASE_LIST_CHECK, False, str(error))
        return
    if data is None:
        report.add("no list of files: a development build, whose copies are not verified", True)
        return
    entries, problems = release_list.parse(data)
    if problems:
        report.add(RELEASE_LIST_CHECK, False, "; ".join(problems))
    else:
        report.add("%s: %d files" % (RELEASE_LIST_CHECK, len(entries)), True)


def print_report(report, prefix=""):
    for name, passed, detail in report.results:
        line = "%-8s%s%s" % ("ok" if passed else "FAILED", prefix, name)
        print(line + ("   (" + detail + ")" if detail and not passed else ""))


def main(argv):
    args = argv[1:]
    with_self_test = "--self-test" in args
    args = [a for a in args if a != "--self-test"]
    version = DEFAULT_VERSION
    if len(args) == 3 and args[0] == "--version" and re.fullmatch(r"\d+\.\d+\.\d+\.\d+", args[1]):
        version = tuple(int(part) for part in args[1].split("."))
        args = args[2:]
    if len(args) != 1:
        print(__doc__.split("\n\n")[1].strip(), file=sys.stderr)
        return 2
    passed = failed = 0
    if with_self_test:
        self_passed, self_failed = self_test.run(check)
        passed, failed = passed + self_passed, failed + self_failed
    print("checking " + args[0])
    report = check(args[0], version)
    print_report(report)
    failed += len(report.failed_names())
    passed += len(report.results) - len(report.failed_names())
    print("check-exe: %d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
