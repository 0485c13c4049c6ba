import os
import re
import subprocess
import tomllib
import unittest

import facts


# Two sets that share the help file, a trial set, and update versions that stand for one release
# twice and for two releases once.
SMALL_TABLE = r"""
versions = [
  {update = '810', set = '810', shown = ['8.1']},
  {update = '8_3_12', set = '8312', shown = ['8.3']},
  {update = '830', set = '8312', shown = ['8.3']},
  {update = '850', set = '8312', shown = ['8.5.18', '8.5.20']},
]
[targets]
main = '\programs\maintexten.dll'
help = '\programs\merako.chm'
[sets]
trial = [['main', 'MainTextEN.dll']]
810 = [['main', 'MainTextEN.dll'], ['help', '\merako.chm']]
8312 = [['help', '\merako.chm'], ['main', 'MainTextEN.dll']]
[trial]
set = 'trial'
attribute_targets = ['main']
[temporary_files]
prefix = '~merako8-cestina-'
unique_hex_digits = 8
suffix = '.tmp'
"""


def small_table():
    return facts.checked(tomllib.loads(SMALL_TABLE))


class MadeFromTheTable(unittest.TestCase):
    def test_media_files_each_once_those_beside_the_sets_first(self):
        self.assertEqual(facts.media_files(small_table()),
                         ["merako.chm", "trial/MainTextEN.dll", "810/MainTextEN.dll", "8312/MainTextEN.dll"])

    def test_plans_in_each_sets_order(self):
        self.assertEqual(list(facts.steps(small_table()))[1:], [
            ("810", "810/MainTextEN.dll", "programs/maintexten.dll"),
            ("810", "merako.chm", "programs/merako.chm"),
            ("8312", "merako.chm", "programs/merako.chm"),
            ("8312", "8312/MainTextEN.dll", "programs/maintexten.dll"),
        ])

    def test_welcome_line_lists_each_release_once_in_order(self):
        header = facts.welcome_versions_header(small_table())
        self.assertIn('kWelcomeVersionLine[] = L"verze: 8.1, 8.3, 8.5.18, 8.5.20";', header)

    def test_temporary_name_pattern(self):
        pattern = re.compile(facts.temporary_name_pattern(small_table()))
        cases = [("~merako8-cestina-0123ABCD.tmp", True), ("~merako8-cestina-0123abcd.tmp", False),
                 ("~merako8-cestina-0123ABC.tmp", False), ("~merako8-cestina-0123ABCDEtmp", False),
                 ("x~merako8-cestina-0123ABCD.tmp", False)]
        for name, matches in cases:
            with self.subTest(name=name):
                self.assertEqual(bool(pattern.match(name)), matches)


# A fault in the table would build an installer that copies from a folder the media lack, or to a
# target that does not exist, or media whose set no host chooses: each is refused when the tree is
# configured, with what is wrong.
def with_change(change):
    table = tomllib.loads(SMALL_TABLE)
    change(table)
    return table


REFUSED = [
    ("a version's set that does not exist", lambda t: t["versions"][0].update(set="99"), "update version 810: no set '99'"),
    ("an update version twice", lambda t: t["versions"].append(dict(t["versions"][0])), "update version 810 twice"),
    ("an empty update version", lambda t: t["versions"][0].update(update=""), "an empty update version"),
    ("a version choosing the trial's set", lambda t: t["versions"][0].update(set="trial"), "the trial's set"),
    ("a set no version chooses", lambda t: t["sets"].update({"86": [["main", "MainTextEN.dll"]]}),
     "set 86: no update version chooses it"),
    ("a plan's unknown target", lambda t: t["sets"]["810"].append(["media", "MediaText.dll"]), "set 810: no target 'media'"),
    ("a target twice in a plan", lambda t: t["sets"]["810"].append(["main", "Other.dll"]), "set 810: a target twice"),
    ("a source in another folder", lambda t: t["sets"]["810"].__setitem__(0, ["main", "..\\8312\\MainTextEN.dll"]),
     "is not one file's name"),
    ("a source with a slash", lambda t: t["sets"]["810"].__setitem__(0, ["main", "sub/MainTextEN.dll"]),
     "is not one file's name"),
    ("an empty plan", lambda t: t["sets"].__setitem__("810", []), "set 810: an empty plan"),
    ("a target outside the main path", lambda t: t["targets"].update(main="programs\\maintexten.dll"), "target main"),
    ("a target name that is no name", lambda t: t["targets"].__setitem__("main file", t["targets"].pop("main")),
     "target 'main file'"),
    ("temporary files without a prefix", lambda t: t["temporary_files"].update(prefix=""), "temporary_files"),
    ("a folder name that is no name", lambda t: t["sets"].__setitem__("8 1", t["sets"].pop("810")), "set '8 1'"),
    ("a trial set that does not exist", lambda t: t["trial"].update(set="demo"), "trial: no set 'demo'"),
    ("a trial attribute target that does not exist", lambda t: t["trial"]["attribute_targets"].append("x"),
     "trial: no target 'x'"),
]


class RefusedTables(unittest.TestCase):
    def test_each_fault_is_refused_with_what_is_wrong(self):
        for description, change, message in REFUSED:
            with self.subTest(description):
                with self.assertRaises(facts.TableError) as refused:
                    facts.checked(with_change(change))
                self.assertIn(message, str(refused.exception))


# The scripts take the host's values from a file of shell assignments: a value with a space, a
# backslash or a quote must arrive whole.
class HostRegistryForScripts(unittest.TestCase):
    def test_values_arrive_whole_in_the_shell(self):
        registry = {"keys": {"vendor": "It's a vendor", "product": "merako 8", "install": "install"},
                    "value_names": {"main_path": "main path"}, "language": {"english": "US"},
                    "hosts": {"trial": {"appname": "Merako Version 8.2 Trial"}}}
        assignments = facts.host_registry_shell(registry)
        shown = subprocess.run(["bash", "-c", assignments + 'printf "%s|" "$HOST_INSTALL_KEY" "$HOST_MAIN_PATH_VALUE" '
                                '"$HOST_TRIAL_APPNAME" "$HOST_TRIAL_UPDATE_VERSION"'],
                               capture_output=True, text=True, check=True).stdout
        self.assertEqual(shown, "Software\\It's a vendor\\merako 8\\install|main path|Merako Version 8.2 Trial||")


# A scheme with a colour missing, misspelt or out of range would set the wrong colours for the ui
# layer's rows and the demo: it is refused, with what is wrong.
def scheme_with(change):
    colours = {name: [10, 20, 30] for name in facts.SCHEME_COLOURS}
    change(colours)
    return {"high-contrast-black": colours}


class ColourSchemes(unittest.TestCase):
    def test_each_colour_in_the_ui_layers_order_and_for_scripts(self):
        # SchemeColours' fields in order: button face and text, window and window text, grey text,
        # highlight and its text, shadow, light.
        in_struct_order = ["ButtonFace", "ButtonText", "Window", "WindowText", "GrayText", "Hilight", "HilightText",
                           "ButtonShadow", "ButtonHilight"]
        colours = {name: [index, 0, 255] for index, name in reversed(list(enumerate(in_struct_order)))}
        schemes = facts.checked_schemes({"high-contrast-black": colours})
        self.assertIn('kHighContrastBlack = {"HighContrastBlack", RGB(0, 0, 255), RGB(1, 0, 255), RGB(2, 0, 255), '
                      'RGB(3, 0, 255), RGB(4, 0, 255), RGB(5, 0, 255), RGB(6, 0, 255), RGB(7, 0, 255), '
                      'RGB(8, 0, 255)};', facts.colour_schemes_table(schemes))
        self.assertIn("high-contrast-black Hilight 5 0 255\n", facts.colour_schemes_list(schemes))

    def test_each_fault_is_refused_with_what_is_wrong(self):
        cases = [("a colour missing", lambda c: c.pop("GrayText"), "the colours"),
                 ("a misspelt colour", lambda c: c.__setitem__("Highlight", c.pop("Hilight")), "the colours"),
                 ("a channel above 255", lambda c: c.update(Window=[0, 0, 256]), "Window is not"),
                 ("two channels", lambda c: c.update(Window=[0, 0]), "Window is not")]
        for description, change, message in cases:
            with self.subTest(description):
                with self.assertRaises(facts.TableError) as refused:
                    facts.checked_schemes(scheme_with(change))
                self.assertIn(message, str(refused.exception))

    def test_the_repositorys_table_holds_the_demos_schemes(self):
        with open(facts.COLOUR_SCHEMES, "rb") as table:
            schemes = facts.checked_schemes(tomllib.load(table))
        self.assertEqual(list(schemes), ["high-contrast-black", "high-contrast-white", "dark"])


def readme_rows(path):
    """(folder, files) of each row of the README's table of sets."""
    with open(path, encoding="utf-8") as readme:
        lines = readme.read().splitlines()
    start = next(i for i, line in enumerate(lines) if line == "| folder | files |")
    rows = []
    for line in lines[start + 2:]:
        if not line.startswith("| `"):
            break
        folder, files = [cell.strip() for cell in line.strip("|").split("|")]
        rows.append((folder.strip("`"), files.split(", ")))
    return rows


# The README tells a release engineer which libraries each folder of the media holds; a row that
# drifted from the table would have the wrong files made for a set, or none.
class ReadmeTableOfSets(unittest.TestCase):
    def test_is_the_tables(self):
        table = facts.load(facts.TABLE)
        expected = [(folder, facts.library_names(table, folder)) for folder in table["sets"]]
        self.assertEqual(readme_rows(os.path.join(facts.REPOSITORY, "README.md")), expected)


if __name__ == "__main__":
    unittest.main()
