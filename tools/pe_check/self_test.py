"""Proves that the release checks can fail: builds small executables that are right in every
respect but one and expects exactly that one check to fail, and one that is right in all respects
and expects every check to pass. A checker that passes everything cannot pass this. The reader of
the release's list of files is proved on a table of lists, each wrong in one way."""
import os
import struct
import subprocess
import tempfile
from concurrent.futures import ThreadPoolExecutor

import release_list

RESOURCE_SCRIPT = """\
#include <windows.h>
{icon}
{release_list}
1 24 "{name}.manifest"
1 VERSIONINFO
FILEVERSION {file_version}
PRODUCTVERSION 1,0,0,7
FILEOS VOS_NT_WINDOWS32
FILETYPE VFT_APP
BEGIN
  BLOCK "StringFileInfo"
  BEGIN
    BLOCK "040904B0"
    BEGIN
      VALUE "CompanyName", "{company}"
      VALUE "FileDescription", "instalator cestiny"
      VALUE "FileVersion", "1.00.0007"
      VALUE "ProductVersion", "1.00.0007"
    END
  END
  BLOCK "VarFileInfo"
  BEGIN
    VALUE "Translation", {translation}, 1200
  END
END
"""

MANIFEST = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<assembly xmlns="urn:schemas-microsoft-com:asm.v1" manifestVersion="1.0">
  <trustInfo xmlns="urn:schemas-microsoft-com:asm.v3">
    <security><requestedPrivileges>
      <requestedExecutionLevel level="{level}" uiAccess="false"/>
    </requestedPrivileges></security>
  </trustInfo>
</assembly>
"""

C_PROGRAM = "#include <windows.h>\nint main(void) { return MessageBoxW(0, L\"fixture\", L\"fixture\", 0); }\n"
# Uses the C++ library, so that a build without -static needs its DLLs.
CPP_PROGRAM = ("#include <windows.h>\n#include <string>\n"
               "int main() { std::string text = std::to_string(GetTickCount());\n"
               "  return MessageBoxA(0, text.c_str(), \"fixture\", 0); }\n")
# Imports GetTickCount64, which came with Windows Vista and is listed as such.
VISTA_PROGRAM = ("#define _WIN32_WINNT 0x0600\n#include <windows.h>\n"
                 "int main(void) { return (int)GetTickCount64(); }\n")
# Imports Beep, a function of every Windows that the table of imports does not list.
UNLISTED_PROGRAM = "#include <windows.h>\nint main(void) { return Beep(440, 1); }\n"
# Imports InitCommonControls by its ordinal 17 alone, through the import library below.
ORDINAL_PROGRAM = ("#include <windows.h>\n#include <commctrl.h>\n"
                   "int main(void) { InitCommonControls(); return 0; }\n")
ORDINAL_IMPORT = "LIBRARY comctl32.dll\nEXPORTS\nInitCommonControls@0 @17 NONAME\n"

GOOD = {"prefix": "i686-w64-mingw32", "program": C_PROGRAM, "link": ["-mwindows", "-static"],
        "icon": '1 ICON "fixture.ico"', "file_version": "1,0,0,7", "company": "DUNVEL, s.r.o.",
        "translation": "0x0409", "level": "requireAdministrator", "import_library": None, "list_data": None}

DIGEST_A = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"
DIGEST_B = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"
GOOD_LIST = "%s 3 dll/810/MainTextEN.dll\n%s 0 dll/merako.chm\n" % (DIGEST_A, DIGEST_B)

# (what is wrong, how the executable differs from a good one, the check that must fail)
CASES = [
    ("right in every respect", {}, []),
    # Its start-up code imports what the 32-bit msvcrt.dll does not export (__C_specific_handler).
    ("x86-64 build", {"prefix": "x86_64-w64-mingw32"},
     ["machine i386", "subsystem version at most 5.1", "imports exist on Windows XP SP3"]),
    ("console program", {"link": ["-mconsole", "-static"]}, ["Windows GUI subsystem"]),
    ("subsystem version 6.0", {"link": ["-mwindows", "-static", "-Wl,--subsystem,windows:6.0"]},
     ["subsystem version at most 5.1"]),
    ("C++ run time as DLLs", {"program": CPP_PROGRAM, "link": ["-mwindows"]}, ["imports only system DLLs"]),
    ("a function of Windows Vista", {"program": VISTA_PROGRAM}, ["imports exist on Windows XP SP3"]),
    ("a function missing from the table", {"program": UNLISTED_PROGRAM}, ["imports exist on Windows XP SP3"]),
    ("an ordinal missing from the table", {"program": ORDINAL_PROGRAM, "import_library": ORDINAL_IMPORT},
     ["imports exist on Windows XP SP3"]),
    ("file version 1.0.0.8", {"file_version": "1,0,0,8"}, ["FILEVERSION 1.0.0.7"]),
    ("other company", {"company": "DUNVEL s.r.o."}, ['CompanyName "DUNVEL, s.r.o."']),
    ("Czech translation", {"translation": "0x0405"}, ["Translation 0x0409/1200"]),
    ("manifest asInvoker", {"level": "asInvoker"}, ["manifest 1 requires administrator"]),
    ("no icon", {"icon": ""}, ["icon group with its icons"]),
    ("a list of two files", {"list_data": GOOD_LIST.encode()}, []),
    ("a list with CR LF line ends", {"list_data": GOOD_LIST.replace("\n", "\r\n").encode()},
     ["well-formed list of files"]),
]

# What a failure must say where its reason matters: a listed function of Vista must fail for its
# release, not because it went missing from the table, and an ordinal must be read as one.
EXPECTED_DETAILS = {
    "a function of Windows Vista": "look them up at run time instead: KERNEL32.dll!GetTickCount64 (Windows Vista)",
    "a function missing from the table": "introduced each and add it: KERNEL32.dll!Beep",
    "an ordinal missing from the table": "introduced each and add it: comctl32.dll!#17",
    "right in every respect": "no list of files",
    "a list of two files": "well-formed list of files: 2 files",
    "a list with CR LF line ends": "a carriage return",
}

# (what is wrong with the list, its text, what the reader must say; None: nothing)
LIST_CASES = [
    ("nothing", GOOD_LIST, None),
    ("a path with a space", "%s 3 dll/86/Main Text.dll\n" % DIGEST_A, None),
    ("upper-case hex digits", "%s 3 dll/merako.chm\n" % DIGEST_A.upper(), "64 lower-case hex digits"),
    ("a digest one digit short", "%s 3 dll/merako.chm\n" % DIGEST_A[1:], "64 lower-case hex digits"),
    ("a digest that is not hex", "%s 3 dll/merako.chm\n" % ("g" + DIGEST_A[1:]), "64 lower-case hex digits"),
    ("a negative size", "%s -3 dll/merako.chm\n" % DIGEST_A, "not a decimal number"),
    ("a size with a leading zero", "%s 03 dll/merako.chm\n" % DIGEST_A, "not a decimal number"),
    ("a size in hex", "%s 0x3 dll/merako.chm\n" % DIGEST_A, "not a decimal number"),
    ("no size", "%s dll/merako.chm\n" % DIGEST_A, "not \"SHA256 SIZE PATH\""),
    ("two spaces between fields", "%s  3 dll/merako.chm\n" % DIGEST_A, "not a decimal number"),
    ("a path outside dll", "%s 3 merako.chm\n" % DIGEST_A, "does not lie under dll/"),
    ("a path from the root", "%s 3 /dll/merako.chm\n" % DIGEST_A, "does not lie under dll/"),
    ("backslashes", "%s 3 dll\\810\\MainTextEN.dll\n" % DIGEST_A, "does not lie under dll/"),
    ("a path that climbs out", "%s 3 dll/../merako.chm\n" % DIGEST_A, "empty, relative or forbidden part"),
    ("an empty part", "%s 3 dll//merako.chm\n" % DIGEST_A, "empty, relative or forbidden part"),
    ("the folder alone", "%s 3 dll/\n" % DIGEST_A, "empty, relative or forbidden part"),
    ("no path", "%s 3 \n" % DIGEST_A, "empty or not printable ASCII"),
    ("a tab in the path", "%s 3 dll/mer\tako.chm\n" % DIGEST_A, "empty or not printable ASCII"),
    ("the same path twice", GOOD_LIST + "%s 3 dll/810/MainTextEN.dll\n" % DIGEST_B,
     "line 3: a second line for dll/810/MainTextEN.dll"),
    ("the same path in other letter case", GOOD_LIST + "%s 3 dll/810/maintexten.dll\n" % DIGEST_B,
     "a second line for dll/810/maintexten.dll"),
    ("no LF after the last line", GOOD_LIST.rstrip("\n"), "the last line does not end in LF"),
    ("CR LF line ends", GOOD_LIST.replace("\n", "\r\n"), "a carriage return"),
    ("an empty line", GOOD_LIST + "\n", "not \"SHA256 SIZE PATH\""),
    ("no file at all", "", "names no files"),
    ("a byte that is not ASCII", "%s 3 dll/m\u00e9rako.chm\n" % DIGEST_A, "not ASCII"),
]


def write_icon(path):
    """A 16 x 16 icon of one colour plane: the smallest valid icon file."""
    image = struct.pack("<IiiHHIIiiII", 40, 16, 32, 1, 1, 0, 0, 0, 0, 2, 0)
    image += b"\0\0\0\0\xff\xff\xff\0" + b"\0" * 64 + b"\0" * 64  # palette, colour bits, mask bits
    header = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", 16, 16, 2, 0, 1, 1, len(image), 22)
    with open(path, "wb") as f:
        f.write(header + image)


def build(folder, name, settings):
    def write(file_name, text):
        with open(os.path.join(folder, file_name), "w") as f:
            f.write(text)

    is_cpp = settings["program"] is CPP_PROGRAM
    source = name + (".cpp" if is_cpp else ".c")
    write(source, settings["program"])
    write(name + ".manifest", MANIFEST.format(level=settings["level"]))
    list_line = ""
    if settings["list_data"] is not None:
        with open(os.path.join(folder, name + ".list"), "wb") as f:
            f.write(settings["list_data"])
        list_line = '201 RCDATA "%s.list"' % name
    write(name + ".rc", RESOURCE_SCRIPT.format(name=name, release_list=list_line, **settings))
    prefix = settings["prefix"]
    compiler = prefix + ("-g++" if is_cpp else "-gcc")
    run = lambda command: subprocess.run(command, cwd=folder, check=True, capture_output=True, text=True)
    run([prefix + "-windres", name + ".rc", "-O", "coff", "-o", name + ".res.o"])
    libraries = []
    if settings["import_library"]:
        write(name + ".def", settings["import_library"])
        run([prefix + "-dlltool", "--input-def", name + ".def", "--output-lib", "lib%s.a" % name, "-k"])
        libraries = ["-L.", "-l" + name]
    run([compiler, "-Os", source, name + ".res.o", "-o", name + ".exe"] + libraries + settings["link"])
    return os.path.join(folder, name + ".exe")


def judge(check, folder, number):
    """The line that reports one case, and whether the case went as expected."""
    fault, changes, expected = CASES[number]
    label = "self-test, %s: %s" % (fault, "all checks pass" if not expected else "fails " + ", ".join(expected))
    try:
        report = check(build(folder, "case%d" % number, {**GOOD, **changes}))
        failing = report.failed_names()
        detail = "" if failing == expected else "failed: %s" % (", ".join(failing) or "nothing")
        wanted = EXPECTED_DETAILS.get(fault)
        # What the checks said: the details of failures and the names of all, which carry counts.
        said = " ".join(name + " " + said for name, passed, said in report.results)
        if not detail and wanted and wanted not in said:
            detail = "the failure does not say %r but %r" % (wanted, said)
    except subprocess.CalledProcessError as error:
        detail = "could not build: %s" % (error.stderr.strip() or error)
    return "%-8s%s%s" % ("FAILED" if detail else "ok", label, "   (" + detail + ")" if detail else ""), not detail


def judge_list(fault, text, expected):
    """The line that reports one list of files read, and whether the reader said what it must."""
    label = "self-test, list of files with %s: %s" % (fault, "read" if expected is None else "says " + repr(expected))
    entries, problems = release_list.parse(text.encode("utf-8"))
    said = "; ".join(problems)
    if expected is None:
        detail = "said %r" % said if problems or not entries else ""
    else:
        detail = "" if expected in said else "said %r" % (said or "nothing")
    return "%-8s%s%s" % ("FAILED" if detail else "ok", label, "   (" + detail + ")" if detail else ""), not detail


def run(check):
    """Prints one line per case; gives (passed, failed)."""
    with tempfile.TemporaryDirectory(prefix="check-exe-") as folder:
        write_icon(os.path.join(folder, "fixture.ico"))
        # Two builds at a time: the cases are independent and the compiler dominates.
        with ThreadPoolExecutor(max_workers=2) as pool:
            outcomes = list(pool.map(lambda number: judge(check, folder, number), range(len(CASES))))
    outcomes += [judge_list(*case) for case in LIST_CASES]
    for line, _ in outcomes:
        print(line)
    passed = sum(1 for _, went_right in outcomes if went_right)
    return passed, len(outcomes) - passed
