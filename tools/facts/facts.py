"""The product's facts, from the one table of sets and plans (install/resource_sets.toml), the
host's registry that tests and tools write (tests/host_registry.toml) and the colour schemes that
the ui layer and the demo set (tests/colour_schemes.toml), in the forms that the installer, the
tests and the scripts read. CMake runs it when it configures a tree.

usage: facts.py GENERATED_DIR FACTS_DIR
       facts.py --print NAME    one file of FACTS_DIR, on standard output
  GENERATED_DIR  C++ headers: the installer's table, its temporary files' name, the welcome
                 window's version line, the media's files, the host's registry, the colour schemes
  FACTS_DIR      text for scripts, one record a line: media_files.txt (the media's files under dll,
                 those beside the sets' folders first), plans.txt ("SET SOURCE TARGET", the source
                 under the media's dll folder and the target under the host's main path, in each
                 plan's order), versions.txt ("UPDATE SET"), temporary_name.txt (an extended
                 regular expression of a temporary file's whole name), host_registry.sh (shell
                 assignments of the host's keys, value names and hosts), peer_sets.nsh (the
                 benchmark's peer installer's sets and plans, as NSIS macros), colour_schemes.txt
                 ("SCHEME NAME R G B", each colour under its name in Control Panel\Colors)
"""
import os
import re
import sys
import tomllib

REPOSITORY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
TABLE = os.path.join(REPOSITORY, "install", "resource_sets.toml")
HOST_REGISTRY = os.path.join(REPOSITORY, "tests", "host_registry.toml")
COLOUR_SCHEMES = os.path.join(REPOSITORY, "tests", "colour_schemes.toml")
# The colours a scheme sets, by their names in Control Panel\Colors, in the order of the ui layer's
# SchemeColours (tests/ui/colour_scheme_setting.h).
SCHEME_COLOURS = ["ButtonFace", "ButtonText", "Window", "WindowText", "GrayText", "Hilight", "HilightText",
                  "ButtonShadow", "ButtonHilight"]
SCHEME_NAME = re.compile(r"^[a-z]+(-[a-z]+)*$")
NAME = re.compile(r"^[A-Za-z0-9_]+$")
FILE_NAME = re.compile(r"^\\?[A-Za-z0-9_.]+$")


class TableError(Exception):
    pass


def require(condition, message):
    if not condition:
        raise TableError(message)


def load(path):
    with open(path, "rb") as table:
        return checked(tomllib.load(table))


def checked(facts):
    """The facts of a parsed table, or TableError naming the first fault."""
    targets, sets, versions = facts["targets"], facts["sets"], facts["versions"]
    for name, target in targets.items():
        require(NAME.match(name), "target %r: a name of letters, digits and _" % name)
        require(target.startswith("\\") and "/" not in target, "target %s: a path under the main path, from \\" % name)
    for folder, plan in sets.items():
        require(NAME.match(folder), "set %r: a folder name of letters, digits and _" % folder)
        require(plan, "set %s: an empty plan" % folder)
        for target, source in plan:
            require(target in targets, "set %s: no target %r" % (folder, target))
            require(FILE_NAME.match(source), "set %s: %r is not one file's name" % (folder, source))
        named = [target for target, _ in plan]
        require(len(set(named)) == len(named), "set %s: a target twice" % folder)
    trial = facts["trial"]
    require(trial["set"] in sets, "trial: no set %r" % trial["set"])
    for target in trial["attribute_targets"]:
        require(target in targets, "trial: no target %r" % target)
    updates = [version["update"] for version in versions]
    for version in versions:
        require(version["update"], "an empty update version")
        require(updates.count(version["update"]) == 1, "update version %s twice" % version["update"])
        require(version["set"] in sets, "update version %s: no set %r" % (version["update"], version["set"]))
        require(version["set"] != trial["set"], "update version %s: the trial's set" % version["update"])
    chosen = {version["set"] for version in versions} | {trial["set"]}
    for folder in sets:
        require(folder in chosen, "set %s: no update version chooses it" % folder)
    temporary = facts["temporary_files"]
    require(temporary["prefix"] and temporary["unique_hex_digits"] > 0, "temporary_files: a prefix and digits")
    return facts


def media_source(folder, source):
    """A plan's source as the media's list names it, under dll: 810/MainTextEN.dll, merako.chm."""
    return source[1:] if source.startswith("\\") else folder + "/" + source


def steps(facts):
    """(set, source under dll, target under the main path) of every plan, in order."""
    for folder, plan in facts["sets"].items():
        for target, source in plan:
            yield folder, media_source(folder, source), facts["targets"][target].lstrip("\\").replace("\\", "/")


def media_files(facts):
    """The media's files under dll, each once: those beside the sets' folders first, then each
    set's own, in plan order."""
    sources = [source for _, source, _ in steps(facts)]
    listed = []
    for source in [source for source in sources if "/" not in source] + sources:
        if source not in listed:
            listed.append(source)
    return listed


def shown_versions(facts):
    """The host releases the welcome window lists, in the table's order, each once."""
    shown = []
    for version in facts["versions"]:
        shown += [release for release in version["shown"] if release not in shown]
    return shown


def library_names(facts, folder):
    """The libraries a set's plan reads from its own folder, without .dll, in plan order."""
    return [source[:-len(".dll")] for _, source in facts["sets"][folder] if not source.startswith("\\")]


def made_from(table, comment="//"):
    """The first line of each generated file: where it comes from, so that no one edits it."""
    return "%s Made by tools/facts/facts.py from %s: change the table, not this file." % (comment, table)


def wide(text):
    return 'L"%s"' % text.replace("\\", "\\\\")


def set_name(folder):
    return "kSet_" + folder


def installer_table(facts):
    lines = [made_from("install/resource_sets.toml"), ""]
    for name, target in facts["targets"].items():
        lines.append("constexpr wchar_t kTarget_%s[] = %s;" % (name, wide(target)))
    for folder, plan in facts["sets"].items():
        copies = ", ".join("{%s, kTarget_%s}" % (wide("\\dll\\" + media_source(folder, source).replace("/", "\\")),
                                                 target) for target, source in plan)
        lines.append("const ResourceSet %s{%s, {%s}};" % (set_name(folder), wide(folder), copies))
    lines.append("const ResourceSet& kTrialSet = %s;" % set_name(facts["trial"]["set"]))
    trial_first = [facts["trial"]["set"]] + [folder for folder in facts["sets"] if folder != facts["trial"]["set"]]
    lines.append("const std::array<const ResourceSet*, %d> kAllSets{{%s}};"
                 % (len(trial_first), ", ".join("&" + set_name(folder) for folder in trial_first)))
    attributes = facts["trial"]["attribute_targets"]
    lines.append("const std::array<const wchar_t*, %d> kTrialAttributeTargets{{%s}};"
                 % (len(attributes), ", ".join("kTarget_" + target for target in attributes)))
    choices = ", ".join("{%s, &%s}" % (wide(version["update"]), set_name(version["set"])) for version in facts["versions"])
    lines.append("const std::array<VersionChoice, %d> kVersionTable{{%s}};" % (len(facts["versions"]), choices))
    return "\n".join(lines) + "\n"


def temporary_files_header(facts):
    temporary = facts["temporary_files"]
    return "\n".join([
        made_from("install/resource_sets.toml"),
        "#pragma once", "", "#include <cstddef>", "",
        "constexpr wchar_t kTemporaryPrefix[] = %s;" % wide(temporary["prefix"]),
        "constexpr wchar_t kTemporarySuffix[] = %s;" % wide(temporary["suffix"]),
        "constexpr std::size_t kTemporaryUniqueDigits = %d;" % temporary["unique_hex_digits"], ""])


def extended_regex_literal(text):
    return re.sub(r"([\\^$.|?*+()\[\]{}])", r"\\\1", text)


def temporary_name_pattern(facts):
    temporary = facts["temporary_files"]
    return "^%s[0-9A-F]{%d}%s$" % (extended_regex_literal(temporary["prefix"]), temporary["unique_hex_digits"],
                                   extended_regex_literal(temporary["suffix"]))


def welcome_versions_header(facts):
    return "\n".join([
        made_from("install/resource_sets.toml"),
        "#pragma once", "",
        "// The welcome window's line of the host releases that the table's update versions stand for.",
        "constexpr wchar_t kWelcomeVersionLine[] = %s;" % wide("verze: " + ", ".join(shown_versions(facts))), ""])


def media_files_header(facts):
    files = ", ".join(wide(source.replace("/", "\\")) for source in media_files(facts))
    return "\n".join([
        made_from("install/resource_sets.toml"),
        "#pragma once", "",
        "// The media's files under dll, those beside the sets' folders first.",
        "constexpr const wchar_t* kMediaFilesUnderDll[] = {%s};" % files, ""])


def peer_sets_nsis(facts):
    """NSIS macros for the benchmark's peer installer (tools/bench/peer_installer.nsi), which does
    the installer's job: the set that an update version chooses, the trial's attributes, each plan."""
    lines = [made_from("install/resource_sets.toml", ";"),
             '!define TRIAL_SET "%s"' % facts["trial"]["set"], "",
             "; $set becomes the set that the update version in $1 chooses (compared whole and case-",
             "; sensitively), or stays empty.", "!macro ChooseSet", '  StrCpy $set ""']
    for version in facts["versions"]:
        lines += ['  ${If} $1 S== "%s"' % version["update"], '    StrCpy $set "%s"' % version["set"], "  ${EndIf}"]
    lines += ["!macroend", "", "; The trial's libraries are read-only: their attributes cleared before its first copy.",
              "!macro ClearTrialAttributes"]
    lines += ['  SetFileAttributes "$mainPath%s" NORMAL' % facts["targets"][target]
              for target in facts["trial"]["attribute_targets"]]
    lines += ["!macroend", "",
              "; The plan of $set, in order: CopyOver SOURCE (under dll) TARGET (under the main path).",
              "!macro CopySet"]
    for folder, plan in facts["sets"].items():
        lines.append('  ${If} $set == "%s"' % folder)
        lines += ['    !insertmacro CopyOver "%s" "%s"' % (media_source(folder, source).replace("/", "\\"),
                                                           facts["targets"][target]) for target, source in plan]
        lines.append("  ${EndIf}")
    lines.append("!macroend")
    return "\n".join(lines) + "\n"


def host_keys(registry):
    keys = registry["keys"]
    product = "Software\\%s\\%s" % (keys["vendor"], keys["product"])
    return {"vendor": keys["vendor"], "product": product, "install": product + "\\" + keys["install"]}


def host_registry_header(registry):
    keys = host_keys(registry)
    lines = [made_from("tests/host_registry.toml"),
             "#pragma once", "", "namespace host_registry {", "",
             "// Keys under HKEY_LOCAL_MACHINE, in the 32-bit view; the vendor's under Software.",
             "constexpr wchar_t kVendorName[] = %s;" % wide(keys["vendor"]),
             "constexpr wchar_t kVendorKey[] = %s;" % wide("Software\\" + keys["vendor"]),
             "constexpr wchar_t kProductKey[] = %s;" % wide(keys["product"]),
             "constexpr wchar_t kInstallKey[] = %s;" % wide(keys["install"])]
    for name, value in registry["value_names"].items():
        lines.append("constexpr wchar_t k%sValue[] = %s;" % (camel(name), wide(value)))
    lines.append("constexpr wchar_t kEnglish[] = %s;" % wide(registry["language"]["english"]))
    lines += ["", "struct Host {", "  const wchar_t* appName;", "  const wchar_t* updateVersion;  // none for the trial",
              "};"]
    for name, host in registry["hosts"].items():
        version = wide(host["update_version"]) if "update_version" in host else "nullptr"
        lines.append("constexpr Host k%sHost{%s, %s};" % (camel(name), wide(host["appname"]), version))
    return "\n".join(lines + ["", "}  // namespace host_registry", ""])


def camel(name):
    return "".join(part[:1].upper() + part[1:] for part in name.split("_"))


def shell_word(text):
    return "'%s'" % text.replace("'", "'\\''")


def host_registry_shell(registry):
    keys = host_keys(registry)
    assignments = [("HOST_VENDOR", keys["vendor"]), ("HOST_PRODUCT_KEY", keys["product"]),
                   ("HOST_INSTALL_KEY", keys["install"])]
    assignments += [("HOST_%s_VALUE" % name.upper(), value) for name, value in registry["value_names"].items()]
    assignments.append(("HOST_ENGLISH", registry["language"]["english"]))
    for name, host in registry["hosts"].items():
        assignments.append(("HOST_%s_APPNAME" % name.upper(), host["appname"]))
        assignments.append(("HOST_%s_UPDATE_VERSION" % name.upper(), host.get("update_version", "")))
    return "".join("%s=%s\n" % (name, shell_word(value)) for name, value in assignments)


def checked_schemes(schemes):
    """The parsed table of colour schemes, or TableError naming the first fault."""
    for name, colours in schemes.items():
        require(SCHEME_NAME.match(name), "scheme %r: a name of lower-case words joined by -" % name)
        require(sorted(colours) == sorted(SCHEME_COLOURS), "scheme %s: the colours %s" % (name, ", ".join(SCHEME_COLOURS)))
        for colour, rgb in colours.items():
            require(len(rgb) == 3 and all(isinstance(c, int) and 0 <= c <= 255 for c in rgb),
                    "scheme %s: %s is not [red, green, blue] from 0 to 255" % (name, colour))
    return schemes


def scheme_constant(name):
    return "k" + "".join(word.capitalize() for word in name.split("-"))


def colour_schemes_table(schemes):
    """The ui layer's SchemeColours of each scheme, named as its test rows are: kHighContrastBlack."""
    lines = [made_from("tests/colour_schemes.toml"), ""]
    for name, colours in schemes.items():
        rgbs = ", ".join("RGB(%d, %d, %d)" % tuple(colours[colour]) for colour in SCHEME_COLOURS)
        lines.append('const SchemeColours %s = {"%s", %s};' % (scheme_constant(name), scheme_constant(name)[1:], rgbs))
    return "\n".join(lines) + "\n"


def colour_schemes_list(schemes):
    return lines_of([name, colour] + [str(c) for c in colours[colour]]
                    for name, colours in schemes.items() for colour in SCHEME_COLOURS)


def lines_of(rows):
    return "".join(" ".join(row) + "\n" for row in rows)


def outputs(facts, registry, schemes):
    """Each generated file by its folder ("generated" or "facts") and name, with its text."""
    return {
        ("generated", "host_registry.h"): host_registry_header(registry),
        ("facts", "host_registry.sh"): host_registry_shell(registry),
        ("generated", "resource_sets_table.inc"): installer_table(facts),
        ("generated", "temporary_files.h"): temporary_files_header(facts),
        ("generated", "welcome_versions.h"): welcome_versions_header(facts),
        ("generated", "media_files.h"): media_files_header(facts),
        ("facts", "media_files.txt"): lines_of([source] for source in media_files(facts)),
        ("facts", "plans.txt"): lines_of(steps(facts)),
        ("facts", "versions.txt"): lines_of((version["update"], version["set"]) for version in facts["versions"]),
        ("facts", "temporary_name.txt"): temporary_name_pattern(facts) + "\n",
        ("facts", "peer_sets.nsh"): peer_sets_nsis(facts),
        ("generated", "colour_schemes.inc"): colour_schemes_table(schemes),
        ("facts", "colour_schemes.txt"): colour_schemes_list(schemes),
    }


def write_if_changed(path, text):
    # An unchanged file keeps its time, so that a new configure rebuilds nothing.
    if os.path.exists(path):
        with open(path, encoding="utf-8") as existing:
            if existing.read() == text:
                return
    with open(path, "w", encoding="utf-8", newline="\n") as written:
        written.write(text)


def main(argv):
    if len(argv) != 3:
        sys.exit(__doc__)
    try:
        facts = load(TABLE)
        with open(HOST_REGISTRY, "rb") as registry, open(COLOUR_SCHEMES, "rb") as schemes:
            made = outputs(facts, tomllib.load(registry), checked_schemes(tomllib.load(schemes)))
    except (TableError, KeyError, ValueError, tomllib.TOMLDecodeError) as fault:
        sys.exit("facts: %s" % fault)
    if argv[1] == "--print":
        if ("facts", argv[2]) not in made:
            sys.exit("facts: no list %s" % argv[2])
        sys.stdout.write(made[("facts", argv[2])])
        return
    folders = {"generated": argv[1], "facts": argv[2]}
    for folder in folders.values():
        os.makedirs(folder, exist_ok=True)
    for (folder, name), text in made.items():
        write_if_changed(os.path.join(folders[folder], name), text)


if __name__ == "__main__":
    main(sys.argv)
