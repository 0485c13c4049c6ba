"""Tests of scripts/dist: it builds correct media from a sample folder of localised files, with
SHA256SUMS, a zip and a CD image that hold them and the sums beside those; it signs the installer
with a throwaway certificate made here, from a .pfx and with a key generated inside a softhsm2
token, so that the signature verifies; it ships an --exe only when its signature verifies or
--unsigned says so; it refuses a folder with a missing, empty or extra file or a file that is not
what its name claims, an executable that fails its checks, one given with --exe whose list of
files does not match the folder or that has none, and every certificate, password, PIN, key or
module that cannot sign, naming the problem, and then leaves nothing behind. BUILDINFO names the
signer and the time stamp on every route, a signature without a time stamp is warned about, and a
customer's certificate signs without one only with --no-timestamp. Run as a program, the release
tools' own unittest modules come last, the README's release example among them.

Every check is a case of its own (a subTest where one test checks many), and the run closes with
"dist: N passed, M failed" counting them.

usage: dist_test.py [RELEASE_BUILD_DIR]   (default build/release; DIST_TEST_BUILD_DIR when run
       through python3 -m unittest)
"""
import collections
import functools
import hashlib
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest
import zipfile

import build_tree
import pe_file
from product_facts import installer_name, media_files

TOOLS = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.abspath(os.path.join(TOOLS, "..", ".."))
CERTIFICATE_HELPERS = os.path.join(REPO, "scripts", "lib", "test-certificates.sh")
TOKEN_KEY = "pkcs11:token=dist%20test;object=signing;type=private"
TOKEN_CERTIFICATE_URI = "pkcs11:token=dist%20test;object=signing;type=cert"
MEDIA_NAME = "merako8-cestina-1.00.0007"


def release_build_dir():
    return os.path.realpath(os.environ.get("DIST_TEST_BUILD_DIR", os.path.join(REPO, "build", "release")))


def cache_value(build_dir, name):
    """A build setting of a build folder, as its configuration set it."""
    return build_tree.read(build_dir)[name]


def run(command, stdin=subprocess.DEVNULL, cwd=None, env=None):
    """(exit code, what the command wrote to its standard output and error)."""
    done = subprocess.run(command, stdin=stdin, cwd=cwd, env=env, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True)
    return done.returncode, done.stdout


def checked(command, **arguments):
    status, output = run(command, **arguments)
    if status != 0:
        raise RuntimeError("%s failed:\n%s" % (" ".join(command), output))
    return output


def certificate_helper(script, *arguments):
    """Runs shell commands with the test certificates' helpers at hand; $1... are the arguments."""
    return checked(["bash", "-c", 'source "$0" && ' + script, CERTIFICATE_HELPERS, *arguments])


def read(path):
    with open(path, errors="replace") as f:
        return f.read()


def lines_of(path):
    return read(path).splitlines()


def files_under(folder):
    found = []
    for root, _, names in os.walk(folder):
        found += [os.path.relpath(os.path.join(root, name), folder) for name in names]
    return sorted(found)


def sha256_of(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def flip_middle_byte(path):
    with open(path, "rb") as f:
        data = bytearray(f.read())
    data[len(data) // 2] ^= 0xFF
    with open(path, "wb") as f:
        f.write(data)


def list_shown(exe):
    return run([sys.executable, "-B", "release_list.py", "show", exe], cwd=TOOLS)[1].strip()


def sums_check(folder):
    return run(["sha256sum", "--quiet", "-c", "SHA256SUMS"], cwd=folder)[0] == 0


def summed_names(sums_file):
    return [line[66:] for line in lines_of(sums_file)]


def zip_listing(archive):
    return sorted(zipfile.ZipFile(archive).namelist())


def media_listing(folder):
    return sorted("%s %d" % (path, os.path.getsize(os.path.join(folder, path))) for path in files_under(folder))


def iso_files(image):
    """xorriso's long listing of every file of a CD image as Windows reads it (Joliet; Rock Ridge
    left unread)."""
    listing = subprocess.run(["xorriso", "-read_fs", "norock", "-indev", image, "-find", "/", "-type", "f",
                              "-exec", "lsdl", "--"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    return listing.stdout.splitlines()


def iso_listing(image):
    entries = (re.match(r"^\S+ +\S+ +\S+ +\S+ +(\d+) .* '/(.*)'$", line) for line in iso_files(image))
    return sorted("%s %s" % (entry.group(2), entry.group(1)) for entry in entries if entry)


def iso_writable_files(image):
    return [line for line in iso_files(image) if "w" in line.split()[0]]


def iso_labels(image):
    """The volume labels of a CD image from its volume descriptors: the ISO 9660 one and the Joliet
    one (UCS-2, marked by its escape sequence)."""
    with open(image, "rb") as f:
        data = f.read()
    labels, sector = [], 16
    while data[sector * 2048] != 255:
        descriptor = data[sector * 2048:(sector + 1) * 2048]
        if descriptor[0] == 1:
            labels.append("ISO 9660: " + descriptor[40:72].decode("ascii").rstrip())
        elif descriptor[0] == 2 and descriptor[88:91] in (b"%/@", b"%/C", b"%/E"):
            labels.append("Joliet: " + descriptor[40:72].decode("utf-16-be").rstrip())
        sector += 1
    return labels


def version_of(exe):
    """The version resource's numbers and texts, and the manifest's assembly version."""
    resources = pe_file.read(exe).resources()
    info = pe_file.parse_version_info(next(d for (k, _, _), d in resources.items() if k == pe_file.RT_VERSION))
    strings = info.strings["040904B0"]
    manifest = next(d for (k, _, _), d in resources.items() if k == pe_file.RT_MANIFEST).decode()
    return " ".join([".".join(map(str, info.file_version)), ".".join(map(str, info.product_version)),
                     strings["FileVersion"], strings["ProductVersion"],
                     re.search(r'name="DUNVEL.Merako8.Cestina" version="([^"]*)"', manifest).group(1)])


Dist = collections.namedtuple("Dist", "status log")


def require(built):
    """A set-up step that needs media that dist was to build."""
    if built.status != 0:
        raise RuntimeError("dist failed:\n" + built.log)


class World:
    """What the tests share: the work folder, the release build and the sample, and, made on first
    use, the media, certificates and tokens that several tests read."""

    def __init__(self, build_dir):
        self.build_dir = build_dir
        self.work = tempfile.mkdtemp(prefix="dist-tests.")
        self.timestamp_server_pid = None
        self.listless = self.path("listless.exe")
        try:
            shutil.copy(self.build_without_list(), self.listless)
        except Exception:
            shutil.rmtree(self.work)
            raise
        self.exe_name = installer_name(build_dir)
        self.localised = self.path("localised")
        self.make_sample(self.localised)

    def path(self, *names):
        return os.path.join(self.work, *names)

    def make_sample(self, folder):
        """A localised folder whose every file says what it is: 32-bit PE DLLs and a help file with
        the ITSF header."""
        subprocess.run([sys.executable, "-B", os.path.join(TOOLS, "sample_media.py"), folder, "sample localised file"],
                       input="\n".join(media_files()) + "\n", text=True, check=True)

    def build_without_list(self):
        """The release preset's own build in the build folder, configured afresh, which carries no
        list of files. The folder is left so at the end too, as dist's builds point it at sample
        folders that are gone by then."""
        cache = os.path.join(self.build_dir, "CMakeCache.txt")
        if os.path.exists(cache):
            os.remove(cache)
        checked(["cmake", "--preset", "release", "-B", self.build_dir], cwd=REPO)
        checked(["cmake", "--build", self.build_dir, "--", "-j2"], cwd=REPO)
        return build_tree.read(self.build_dir)["installer"]

    def close(self):
        try:
            self.build_without_list()
        finally:
            if self.timestamp_server_pid:
                os.kill(self.timestamp_server_pid, signal.SIGTERM)
            shutil.rmtree(self.work, ignore_errors=True)

    def dist(self, *arguments, stdin=subprocess.DEVNULL, env=None):
        """dist from this working tree, which a developer runs with changes not yet committed."""
        return Dist(*run([os.path.join(REPO, "scripts", "dist"), *arguments, "--allow-dirty"], stdin=stdin, env=env))

    def dist_to(self, name, *arguments, **options):
        return self.dist(self.localised, self.path(name), "--build-dir", self.build_dir, *arguments, **options)

    def no_partial_left(self):
        return not [name for name in os.listdir(self.work) if name.startswith(".") and "partial" in name]

    def variant(self, name, change):
        """A copy of the sample, changed by change(folder)."""
        folder = self.path(name)
        shutil.rmtree(folder, ignore_errors=True)
        shutil.copytree(self.localised, folder)
        change(folder)
        return folder

    def changed_copy(self, folder, file):
        """A copy of folder in which the middle byte of file is changed."""
        copy = self.path("changed-" + os.path.basename(folder))
        shutil.rmtree(copy, ignore_errors=True)
        shutil.copytree(folder, copy)
        for root, _, names in os.walk(copy):
            for name in names:
                os.chmod(os.path.join(root, name), 0o644)
        flip_middle_byte(os.path.join(copy, file))
        return copy

    def verifies(self, exe):
        ca = os.path.join(self.certificates, "ca.crt")
        return run(["osslsigncode", "verify", "-CAfile", ca, "-TSA-CAfile", ca, "-in", exe])

    @functools.cached_property
    def media(self):
        """The media of the complete sample, with a zip and a CD image; the release build as it was
        right after (later builds change the build folder)."""
        built = self.dist_to("media", "--zip", "--iso")
        shutil.copy(os.path.join(self.build_dir, "app", self.exe_name), self.path("built-with-media.exe"))
        return built

    @functools.cached_property
    def certificates(self):
        folder = self.path("certificates")
        certificate_helper('make_test_authority "$1" '
                           '&& issue_test_certificate "$1" signing codeSigning "1 hour ago" "1 day" '
                           '&& issue_test_certificate "$1" server serverAuth "1 hour ago" "1 day" '
                           '&& issue_test_certificate "$1" expired codeSigning "2 years ago" "1 year ago"', folder)
        # The signing certificate alone, without its authority, which no system trusts.
        checked(["openssl", "pkcs12", "-export", "-inkey", os.path.join(folder, "signing.key"),
                 "-in", os.path.join(folder, "signing.crt"), "-passout", "file:" + os.path.join(folder, "password"),
                 "-out", os.path.join(folder, "alone.pfx")])
        return folder

    @functools.cached_property
    def password(self):
        return read(os.path.join(self.certificates, "password")).strip()

    @functools.cached_property
    def timestamp_server_url(self):
        # The server outlives the shell that starts it; its standard error is left to the terminal,
        # so that reading the shell's output does not wait for the server's end.
        started = subprocess.run(["bash", "-c", 'source "$0" && start_test_timestamp_server "$1" '
                                  '&& echo "$timestamp_server_pid $timestamp_server_url"',
                                  CERTIFICATE_HELPERS, self.certificates],
                                 stdout=subprocess.PIPE, text=True, check=True)
        pid, url = started.stdout.split()
        self.timestamp_server_pid = int(pid)
        return url

    def recording_environment(self):
        """The environment with the tools that dist runs behind stand-ins that write down their
        command lines in command-lines."""
        recorded = self.path("recorded")
        if not os.path.isdir(recorded):
            self.make_recorders(recorded)
        return dict(os.environ, PATH=recorded + os.pathsep + os.environ["PATH"])

    def make_recorders(self, recorded):
        os.makedirs(recorded)
        for tool in ("openssl", "osslsigncode"):
            with open(os.path.join(recorded, tool), "w") as f:
                f.write('#!/bin/sh\necho "%s $*" >>"%s"\nexec %s "$@"\n'
                        % (tool, self.path("command-lines"), shutil.which(tool)))
            os.chmod(os.path.join(recorded, tool), 0o755)

    def command_lines(self):
        return read(self.path("command-lines"))

    @functools.cached_property
    def signed(self):
        signing = self.signing_arguments("signing.pfx")
        return self.dist_to("signed", "--zip", "--iso", *signing, "--timestamp", self.timestamp_server_url,
                            env=self.recording_environment())

    def signing_arguments(self, certificate):
        return ["--sign", os.path.join(self.certificates, certificate),
                "--password-file", os.path.join(self.certificates, "password")]

    @functools.cached_property
    def signed_settings(self):
        """The title and web address that the signed media's build used."""
        require(self.signed)
        return [cache_value(self.build_dir, name) for name in ("INSTALLER_MAKER_WEB_HOST", "INSTALLER_APP_TITLE")]

    @functools.cached_property
    def token_module(self):
        """A software token whose key was generated inside it, with a certificate of the test
        authority; its PIN is the certificates' password."""
        module = certificate_helper('make_test_token "$1" && echo "$SOFTHSM2_CONF $TEST_TOKEN_MODULE"',
                                    self.certificates).split()
        os.environ["SOFTHSM2_CONF"] = module[0]
        return module[1]

    def token_arguments(self):
        return ["--pkcs11-module", self.token_module, "--pkcs11-key", TOKEN_KEY,
                "--password-file", os.path.join(self.certificates, "password"),
                "--ca", os.path.join(self.certificates, "ca.crt")]

    @functools.cached_property
    def customer(self):
        """A certificate of another authority than the test one, which signs media for customers."""
        folder = self.path("customer")
        certificate_helper('make_test_authority "$1" "Example customer authority" '
                           '&& issue_test_certificate "$1" signing codeSigning "1 hour ago" "1 day"', folder)
        return folder

    def customer_arguments(self):
        return ["--sign", os.path.join(self.customer, "signing.pfx"),
                "--password-file", os.path.join(self.customer, "password"),
                "--ca", os.path.join(self.customer, "ca.crt")]

    def make_programs(self):
        """Files that are not what a localised file's name claims: a 64-bit library, a 32-bit
        program, and an x86-64 console program as an installer."""
        library, console = self.path("library.c"), self.path("console.c")
        for source, text in ((library, "int placeholder(void) { return 0; }\n"),
                             (console, "int main(void) { return 0; }\n")):
            with open(source, "w") as f:
                f.write(text)
        checked(["x86_64-w64-mingw32-gcc", "-shared", library, "-o", self.path("library64.dll")])
        checked(["i686-w64-mingw32-gcc", library, "-nostartfiles", "-e", "_placeholder",
                 "-o", self.path("program32.exe")])
        checked(["x86_64-w64-mingw32-gcc", console, "-o", self.path("console.exe")])

    @functools.cached_property
    def listed(self):
        """The installer of the complete sample, unsigned: shipped only with its own files."""
        require(self.media)
        shutil.copy(os.path.join(self.path("media"), self.exe_name), self.path("listed.exe"))
        return self.path("listed.exe")

    @functools.cached_property
    def listed_signed(self):
        require(self.signed)
        shutil.copy(os.path.join(self.path("signed"), self.exe_name), self.path("listed-signed.exe"))
        return self.path("listed-signed.exe")


WORLD = None


def setUpModule():
    global WORLD
    WORLD = World(release_build_dir())


def tearDownModule():
    WORLD.close()


class DistTestCase(unittest.TestCase):
    def assertHasLines(self, path, *lines):
        found = lines_of(path)
        for line in lines:
            self.assertIn(line, found, path)

    def assertBuilt(self, built):
        self.assertEqual(built.status, 0, built.log)

    # The dist run whose media a class's tests read, where they read one: when it failed, its own
    # test says so and the others are skipped.
    built = None

    def setUp(self):
        if self.built and self.built.status != 0 and not self._testMethodName.endswith("_are_built"):
            self.skipTest("dist did not build the media")


class ReleasePresetTest(DistTestCase):
    def test_the_release_preset_alone_builds_an_installer_without_a_list_of_files(self):
        self.assertEqual(list_shown(WORLD.listless), "no list of files")


class CompleteMediaTest(DistTestCase):
    """The media from a complete sample."""

    @classmethod
    def setUpClass(cls):
        cls.built = WORLD.media
        cls.media = WORLD.path("media")
        cls.exe = os.path.join(cls.media, WORLD.exe_name)

    def test_the_media_are_built(self):
        self.assertBuilt(self.built)

    def test_the_media_hold_the_installer_buildinfo_sha256sums_and_exactly_the_dll_files(self):
        expected = ["dll/" + name for name in media_files()] + [WORLD.exe_name, "BUILDINFO", "SHA256SUMS"]
        self.assertEqual(files_under(self.media), sorted(expected))

    def test_the_dll_files_are_those_the_installers_copy_plans_read(self):
        self.assertEqual(files_under(os.path.join(self.media, "dll")), media_files())

    def test_buildinfo_names_the_commit_and_whether_the_tree_had_changes(self):
        commit = checked(["git", "-C", REPO, "rev-parse", "HEAD"]).strip()
        dirty = checked(["git", "-C", REPO, "status", "--porcelain"]).strip()
        tree = "with uncommitted changes (--allow-dirty)" if dirty else "clean"
        self.assertEqual(lines_of(os.path.join(self.media, "BUILDINFO"))[:2],
                         ["commit " + commit, "working tree " + tree])

    def test_buildinfo_and_dists_output_give_the_settings_built_with(self):
        recorded = [line for line in lines_of(os.path.join(self.media, "BUILDINFO")) if line.startswith("INSTALLER_")]
        told = [line[len("dist: "):] for line in self.built.log.splitlines() if line.startswith("dist: INSTALLER_")]
        self.assertEqual(recorded, told)

    def test_the_default_version_and_name_are_among_them(self):
        self.assertHasLines(os.path.join(self.media, "BUILDINFO"), "INSTALLER_VERSION=1.0.0.7",
                            "INSTALLER_EXE_NAME=merako8-cestina")

    def test_every_dll_file_is_the_localised_one(self):
        self.assertEqual(run(["diff", "-r", WORLD.localised, os.path.join(self.media, "dll")]), (0, ""))

    def test_the_installer_shipped_is_the_release_build(self):
        self.assertEqual(sha256_of(self.exe), sha256_of(WORLD.path("built-with-media.exe")))

    def test_the_installers_list_of_files_names_the_digest_and_size_of_every_dll_file(self):
        paths = ["dll/" + name for name in files_under(os.path.join(self.media, "dll"))]
        expected = ["%s %d %s" % (sha256_of(os.path.join(self.media, path)),
                                  os.path.getsize(os.path.join(self.media, path)), path) for path in paths]
        self.assertEqual(list_shown(self.exe), "\n".join(expected))

    def test_check_exe_says_that_the_installer_carries_its_list_of_files(self):
        report = run([sys.executable, "-B", os.path.join(TOOLS, "check_exe.py"), self.exe])[1].splitlines()
        self.assertIn("ok      well-formed list of files: %d files" % len(media_files()), report)

    def test_sha256sums_names_every_other_file_and_checks(self):
        sums = os.path.join(self.media, "SHA256SUMS")
        with self.subTest("SHA256SUMS names every other file"):
            self.assertEqual(summed_names(sums), [name for name in files_under(self.media) if name != "SHA256SUMS"])
        with self.subTest("SHA256SUMS checks in the media folder"):
            self.assertTrue(sums_check(self.media))
        for file in (WORLD.exe_name, "dll/86/MainTextEN.dll"):
            with self.subTest("SHA256SUMS fails once a file is changed", file=file):
                self.assertFalse(sums_check(WORLD.changed_copy(self.media, file)))

    def test_the_zip_holds_the_media_under_one_folder_named_after_the_installer_and_its_version(self):
        self.assertEqual(zip_listing(WORLD.path("media.zip")),
                         [MEDIA_NAME + "/" + name for name in files_under(self.media)])

    def test_buildinfo_names_the_media_and_says_that_the_installer_is_not_signed(self):
        self.assertHasLines(os.path.join(self.media, "BUILDINFO"), "media " + MEDIA_NAME,
                            "signature none: the installer is not signed")

    def test_the_cd_image_holds_the_media_read_only_under_its_label(self):
        image = WORLD.path("media.iso")
        with self.subTest("the CD image holds the media's files, names and sizes under their Joliet names"):
            self.assertEqual(iso_listing(image), media_listing(self.media))
        with self.subTest("no file on the CD image is writable"):
            self.assertEqual(iso_writable_files(image), [])
        with self.subTest("the CD image's label is MERAKO8_CESTINA in ISO 9660 and in Joliet"):
            self.assertEqual(iso_labels(image), ["ISO 9660: MERAKO8_CESTINA", "Joliet: MERAKO8_CESTINA"])

    def test_media_sha256sums_beside_the_folder_names_the_zip_and_the_cd_image(self):
        sums = WORLD.path("media.SHA256SUMS")
        with self.subTest("it names them"):
            self.assertEqual(summed_names(sums), ["media.zip", "media.iso"])
        with self.subTest("it checks beside them"):
            self.assertEqual(run(["sha256sum", "-c", "media.SHA256SUMS"], cwd=WORLD.work)[0], 0)

    def test_a_second_run_into_another_folder_gives_the_same_archives(self):
        # Under another name: the archives do not depend on what the output folder is called.
        os.makedirs(WORLD.path("again"))
        again = WORLD.dist(WORLD.localised, WORLD.path("again", "other-name"), "--zip", "--iso",
                           "--build-dir", WORLD.build_dir)
        for archive in ("zip", "iso"):
            with self.subTest(archive=archive):
                self.assertEqual(sha256_of(WORLD.path("media." + archive)),
                                 sha256_of(WORLD.path("again", "other-name." + archive)), again.log)

    def test_no_partial_folder_is_left(self):
        self.assertTrue(WORLD.no_partial_left())


class ListFollowsFolderTest(DistTestCase):
    """The list of files follows its folder from build to build."""

    def configure(self, payload):
        return run(["cmake", "--preset", "release", "-B", WORLD.build_dir, "-DINSTALLER_PAYLOAD_DIR=" + payload],
                   cwd=REPO)

    def test_a_rebuild_lists_each_change_of_its_folder(self):
        # Built without configuring again, as a developer rebuilds: a changed, an added and a removed
        # file must each be listed anew, or the installer would refuse the very media it was built for.
        follow = WORLD.path("follow")
        shutil.copytree(WORLD.localised, follow)
        self.configure(follow)
        changes = [
            ("the build lists its folder", lambda: None),
            ("a changed file is listed anew",
             lambda: append(os.path.join(follow, "86/MainTextEN.dll"), "one more line\n")),
            ("an added file is listed", lambda: append(os.path.join(follow, "86/MediaText.dll"), "a new file\n")),
            ("a removed file leaves the list", lambda: os.remove(os.path.join(follow, "8518/CaptionTextEn.dll"))),
        ]
        for description, change in changes:
            with self.subTest(description):
                change()
                status, log = run(["cmake", "--build", WORLD.build_dir, "--", "-j2"])
                self.assertEqual(status, 0, log)
                exe = os.path.join(WORLD.build_dir, "app", WORLD.exe_name)
                status, log = run([sys.executable, "-B", "release_list.py", "compare", exe, follow], cwd=TOOLS)
                self.assertEqual(status, 0, log)

    def test_a_folder_named_with_glob_characters_lists_its_own_files(self):
        odd = WORLD.path("odd [1] *?")
        shutil.copytree(WORLD.localised, odd)
        status, log = self.configure(odd)
        self.assertEqual(status, 0, log)
        listed = [line.split(" ", 2)[2] for line in lines_of(os.path.join(WORLD.build_dir, "app", "release_list.txt"))]
        self.assertEqual(listed, ["dll/" + name for name in media_files()])


def append(path, text):
    with open(path, "a") as f:
        f.write(text)


class SettingsAndVersionTest(DistTestCase):
    def test_settings_left_in_the_build_folder_by_an_earlier_configuration_do_not_reach_the_media(self):
        run(["cmake", "--preset", "release", "-B", WORLD.build_dir, "-DINSTALLER_VERSION=9.9.0.9",
             "-DINSTALLER_MAKER_WEB_HOST=leak.example"], cwd=REPO)
        fresh = WORLD.dist_to("fresh")
        self.assertBuilt(fresh)
        self.assertHasLines(WORLD.path("fresh", "BUILDINFO"), "INSTALLER_VERSION=1.0.0.7",
                            "INSTALLER_MAKER_WEB_HOST=www.dunvel.cz")

    def test_a_version_set_reaches_the_version_resource_the_manifest_and_buildinfo(self):
        versioned = WORLD.dist_to("versioned", "--set", "INSTALLER_VERSION=2.13.0.1234")
        with self.subTest("--set INSTALLER_VERSION=2.13.0.1234 gives the version resource and the manifest "
                          "that version"):
            self.assertBuilt(versioned)
            self.assertEqual(version_of(WORLD.path("versioned", WORLD.exe_name)),
                             "2.13.0.1234 2.13.0.1234 2.13.1234 2.13.1234 2.13.0.1234")
        with self.subTest("BUILDINFO gives the version set"):
            self.assertHasLines(WORLD.path("versioned", "BUILDINFO"), "INSTALLER_VERSION=2.13.0.1234")

    def test_the_default_version_is_1_00_0007(self):
        self.assertBuilt(WORLD.media)
        self.assertEqual(version_of(WORLD.path("media", WORLD.exe_name)), "1.0.0.7 1.0.0.7 1.00.0007 1.00.0007 1.0.0.7")


class SignedMediaTest(DistTestCase):
    """Media signed with a .pfx of the test authority and time-stamped by the test server."""

    @classmethod
    def setUpClass(cls):
        cls.built = WORLD.signed
        cls.exe = WORLD.path("signed", WORLD.exe_name)

    def test_signed_media_are_built(self):
        self.assertBuilt(self.built)

    def test_the_signature_verifies_with_the_stamp_and_the_installers_description(self):
        status, report = WORLD.verifies(self.exe)
        with self.subTest("the signature verifies against the test authority"):
            self.assertEqual(status, 0, report)
        with self.subTest("the signature carries the time-stamp server's stamp"):
            self.assertIn("Timestamp Server Signature verification: ok", report)
        with self.subTest("the signature describes the installer by its title and the maker's web address"):
            described = re.findall(r"^\s*(?:Text|URL) description: (.*)$", report, re.M)
            host, title = WORLD.signed_settings
            self.assertEqual(described, ["https://" + host, title])

    def test_the_signed_installer_passes_the_executable_checks(self):
        status, report = run([sys.executable, "-B", os.path.join(TOOLS, "check_exe.py"), self.exe])
        self.assertEqual(status, 0, report)

    def test_sha256sums_checks_with_the_signed_installer(self):
        self.assertTrue(sums_check(WORLD.path("signed")))

    def test_the_cd_image_holds_the_signed_installer(self):
        from_cd = WORLD.path("from-cd.exe")
        run(["xorriso", "-osirrox", "on", "-indev", WORLD.path("signed.iso"),
             "-extract", "/" + WORLD.exe_name, from_cd])
        self.assertEqual(sha256_of(from_cd), sha256_of(self.exe))

    def test_one_changed_byte_fails_the_verification(self):
        changed = os.path.join(WORLD.changed_copy(WORLD.path("signed"), WORLD.exe_name), WORLD.exe_name)
        self.assertNotEqual(WORLD.verifies(changed)[0], 0)

    def test_buildinfo_names_the_signer_its_issuer_the_expiry_and_the_time_stamp(self):
        expiry = checked(["openssl", "x509", "-noout", "-enddate", "-in",
                          os.path.join(WORLD.certificates, "signing.crt")]).strip().split("=", 1)[1]
        buildinfo = WORLD.path("signed", "BUILDINFO")
        with self.subTest("BUILDINFO names the signer, its issuer and the certificate's expiry"):
            self.assertHasLines(buildinfo, "signer /CN=Test code signing signing", "issuer /CN=Test release authority",
                                "certificate expires " + expiry)
        with self.subTest("BUILDINFO gives the time stamp's time and authority"):
            self.assertRegex(read(buildinfo), r"(?m)^time stamp .* GMT by /CN=Test code signing timestamping$")

    def test_a_time_stamped_signature_draws_no_warning(self):
        self.assertNotIn("warning", self.built.log)

    def test_the_password_goes_through_a_pipe_only(self):
        with self.subTest("the tools read the password from a pipe"):
            self.assertIn("-readpass /dev/fd/3", WORLD.command_lines())
        with self.subTest("the password is on no command line"):
            self.assertNotIn(WORLD.password, WORLD.command_lines())
        with self.subTest("the password is in no output"):
            self.assertNotIn(WORLD.password, self.built.log)


class PasswordOnStandardInputTest(DistTestCase):
    def test_the_installer_is_signed_and_the_missing_time_stamp_told(self):
        with open(os.path.join(WORLD.certificates, "password")) as password:
            built = WORLD.dist_to("signed-stdin", "--sign", os.path.join(WORLD.certificates, "signing.pfx"),
                                  stdin=password)
        expiry = checked(["openssl", "x509", "-noout", "-enddate", "-in",
                          os.path.join(WORLD.certificates, "signing.crt")]).strip().split("=", 1)[1]
        with self.subTest("with the password on standard input the installer is signed"):
            self.assertEqual(WORLD.verifies(WORLD.path("signed-stdin", WORLD.exe_name))[0], 0, built.log)
        with self.subTest("a test certificate's signature without a time stamp: dist warns, naming the expiry date"):
            self.assertIn("dist: warning: %s carries no time stamp" % WORLD.exe_name, built.log)
            self.assertIn("expires on " + expiry, built.log)
        with self.subTest("a test certificate's signature without a time stamp: BUILDINFO says so"):
            self.assertRegex(read(WORLD.path("signed-stdin", "BUILDINFO")),
                             r"(?m)^time stamp none \(not time-stamped\)")

    def test_a_certificate_file_without_its_authority_signs_with_the_authority_given_by_ca(self):
        built = WORLD.dist_to("signed-ca", *WORLD.signing_arguments("alone.pfx"),
                              "--ca", os.path.join(WORLD.certificates, "ca.crt"))
        self.assertEqual(WORLD.verifies(WORLD.path("signed-ca", WORLD.exe_name))[0], 0, built.log)


class TokenSignedTest(DistTestCase):
    """Signed with a key that a software token generated and keeps."""

    def test_with_the_certificate_in_a_pem_file(self):
        open(WORLD.path("command-lines"), "w").close()
        built = WORLD.dist(WORLD.localised, WORLD.path("token-signed"), "--build-dir", WORLD.build_dir,
                           *WORLD.token_arguments(), "--pkcs11-cert", os.path.join(WORLD.certificates, "token.crt"),
                           "--timestamp", WORLD.timestamp_server_url, env=WORLD.recording_environment())
        status, report = WORLD.verifies(WORLD.path("token-signed", WORLD.exe_name))
        with self.subTest("the signature verifies"):
            self.assertEqual(status, 0, built.log + report)
        with self.subTest("the token's signature is made with its certificate"):
            self.assertIn("Subject: /CN=Test code signing on a token", report)
        with self.subTest("the token's signature carries the time-stamp server's stamp"):
            self.assertIn("Timestamp Server Signature verification: ok", report)
        with self.subTest("the PIN is on no command line"):
            self.assertNotIn(WORLD.password, WORLD.command_lines())
        with self.subTest("the PIN is in no output"):
            self.assertNotIn(WORLD.password, built.log)

    def test_with_the_certificate_on_the_token(self):
        built = WORLD.dist(WORLD.localised, WORLD.path("token-uri"), "--build-dir", WORLD.build_dir,
                           *WORLD.token_arguments(), "--pkcs11-cert", TOKEN_CERTIFICATE_URI,
                           "--timestamp", WORLD.timestamp_server_url)
        self.assertEqual(WORLD.verifies(WORLD.path("token-uri", WORLD.exe_name))[0], 0, built.log)


class ExeFromElsewhereTest(DistTestCase):
    """--exe: an installer built and signed elsewhere, shipped as it is with its own files."""

    def ship(self, exe, name, *arguments):
        """dist's run with exe into name: its media are built and hold exe as it is."""
        built = WORLD.dist(WORLD.localised, WORLD.path(name), "--exe", exe, *arguments)
        with self.subTest("the media are built"):
            self.assertBuilt(built)
        with self.subTest("shipped as it is"):
            self.assertEqual(sha256_of(WORLD.path(name, os.path.basename(exe))), sha256_of(exe), built.log)

    def test_a_signed_executable_whose_list_matches_its_authority_given_with_ca(self):
        self.ship(WORLD.listed_signed, "from-signed-exe", "--ca", os.path.join(WORLD.certificates, "ca.crt"))
        buildinfo = WORLD.path("from-signed-exe", "BUILDINFO")
        with self.subTest("BUILDINFO gives the version and settings read from the executable, and its signer"):
            self.assertHasLines(buildinfo, "media " + MEDIA_NAME, "INSTALLER_VERSION=1.0.0.7",
                                "INSTALLER_EXE_NAME=merako8-cestina",
                                "INSTALLER_APP_TITLE=Instalace češtiny Merako 8",
                                "signer /CN=Test code signing signing", "issuer /CN=Test release authority")
        with self.subTest("BUILDINFO gives the time stamp"):
            self.assertRegex(read(buildinfo), r"(?m)^time stamp .* GMT by ")

    def test_an_unsigned_executable_with_unsigned(self):
        self.ship(WORLD.listed, "from-unsigned-exe", "--unsigned")
        with self.subTest("BUILDINFO says so"):
            self.assertHasLines(WORLD.path("from-unsigned-exe", "BUILDINFO"),
                                "signature none: the installer is not signed (--unsigned)")


class CustomerCertificateTest(DistTestCase):
    """A certificate of another authority than the test one, and the time stamp."""

    def test_with_no_timestamp_signed_and_buildinfo_names_its_issuer_and_no_time_stamp(self):
        built = WORLD.dist_to("customer-media", *WORLD.customer_arguments(), "--no-timestamp")
        self.assertHasLines(WORLD.path("customer-media", "BUILDINFO"), "issuer /CN=Example customer authority",
                            "time stamp none (not time-stamped): the signature stops verifying when the certificate "
                            "expires")
        self.assertEqual(built.status, 0, built.log)

    def test_with_timestamp_signed_without_a_warning_and_stamped(self):
        built = WORLD.dist_to("customer-stamped", *WORLD.customer_arguments(),
                              "--timestamp", WORLD.timestamp_server_url)
        with self.subTest("signed without a warning"):
            self.assertNotIn("warning", built.log)
        with self.subTest("BUILDINFO gives the stamp"):
            self.assertRegex(read(WORLD.path("customer-stamped", "BUILDINFO")),
                             r"(?m)^time stamp .* by /CN=Test code signing timestamping$")


def write_file(relative, text):
    def change(folder):
        with open(os.path.join(folder, relative), "w") as f:
            f.write(text)
    return change


def copy_within(source, relative):
    return lambda folder: shutil.copy(os.path.join(folder, source), os.path.join(folder, relative))


def copy_from_work(name, relative):
    return lambda folder: shutil.copy(WORLD.path(name), os.path.join(folder, relative))


def remove(path):
    if os.path.isdir(path):
        shutil.rmtree(path)
    elif os.path.exists(path):
        os.remove(path)


# The sample's variants that the refusals start from: each a change of a copy of the sample.
VARIANTS = {
    "missing": lambda folder: os.remove(os.path.join(folder, "8518/CaptionTextEn.dll")),
    "missing-set": lambda folder: shutil.rmtree(os.path.join(folder, "trial")),
    "extra": copy_within("810/MediaText.dll", "86/MediaText.dll"),
    "wrong-case": lambda folder: os.rename(os.path.join(folder, "810/MainTextEN.dll"),
                                           os.path.join(folder, "810/maintexten.dll")),
    "empty": write_file("86/MainTextEN.dll", ""),
    "text-dll": write_file("810/MainTextEN.dll", "placeholder\n"),
    "dll64": copy_from_work("library64.dll", "8518/CaptionTextEn.dll"),
    "exe-as-dll": copy_from_work("program32.exe", "trial/MediaText.dll"),
    "text-help": write_file("merako.chm", "placeholder\n"),
    "changed": lambda folder: flip_middle_byte(os.path.join(folder, "86/MainTextEN.dll")),
    "longer": lambda folder: append(os.path.join(folder, "8312/MediaText.dll"), "more\n"),
}

# What each refusal's arguments name: {certificates} and {customer} the authorities' folders,
# {listed} and {listed_signed} the installers of the complete sample, {changed_signed} the signed one
# changed after signing.
TOKEN = ["--pkcs11-module", "{token_module}", "--pkcs11-key", TOKEN_KEY, "--pkcs11-cert", "{certificates}/token.crt",
         "--password-file", "{certificates}/password", "--ca", "{certificates}/ca.crt"]


def signing(certificate, *more):
    """Signing with certificate and the test password, unless more gives another."""
    return ["--sign", certificate, "--password-file", "{certificates}/password", *more]


Refusal = collections.namedtuple("Refusal", "description message variant arguments")
REFUSALS = [
    Refusal("a missing file", "missing file: 8518/CaptionTextEn.dll", "missing", []),
    Refusal("a missing set folder", "missing file: trial/MediaText.dll", "missing-set", []),
    Refusal("a file the set does not copy", "extra file: 86/MediaText.dll", "extra", []),
    Refusal("a name in other letter case", "extra file: 810/maintexten.dll", "wrong-case", []),
    Refusal("an empty file", "empty file: 86/MainTextEN.dll", "empty", []),
    Refusal("a text file as a library", "810/MainTextEN.dll: not a PE file", "text-dll", []),
    Refusal("a 64-bit library", "8518/CaptionTextEn.dll: not a 32-bit library (machine 0x8664, PE32+)", "dll64", []),
    Refusal("a 32-bit program as a library", "trial/MediaText.dll: a PE executable, not a DLL", "exe-as-dll", []),
    Refusal("a help file without the ITSF header", "merako.chm: not a compiled HTML help file", "text-help", []),
    Refusal("an executable that fails its checks", "fails its checks", None,
            ["--exe", "{work}/console.exe", "--unsigned"]),
    Refusal("an unsigned executable", "{listed} is not signed", None, ["--exe", "{listed}"]),
    Refusal("a signed executable whose authority is not trusted", "leads to no trusted authority", None,
            ["--exe", "{listed_signed}"]),
    Refusal("a signed executable changed after signing", "does not match its content", None,
            ["--exe", "{changed_signed}", "--ca", "{certificates}/ca.crt"]),
    Refusal("an executable without a list of files", "{listless}: carries no list of files", None,
            ["--exe", "{listless}", "--unsigned"]),
    Refusal("an executable whose list of files names other files", "{listed}: other content: dll/86/MainTextEN.dll",
            "changed", ["--exe", "{listed}", "--unsigned"]),
    Refusal("an executable whose list of files gives another size", "{listed}: other size: dll/8312/MediaText.dll",
            "longer", ["--exe", "{listed}", "--unsigned"]),
    Refusal("--unsigned without --exe", "--unsigned goes with --exe", None, ["--unsigned"]),
    Refusal("a wrong password", "wrong password for", None,
            signing("{certificates}/signing.pfx", "--password-file", "{work}/wrong-password")),
    Refusal("a missing password file", "cannot read the password file", None,
            signing("{certificates}/signing.pfx", "--password-file", "{work}/none")),
    Refusal("no password on standard input", "no password for", None, ["--sign", "{certificates}/signing.pfx"]),
    Refusal("a certificate without the code-signing purpose", "is not for code signing", None,
            signing("{certificates}/server.pfx")),
    Refusal("an expired certificate", "expired on", None, signing("{certificates}/expired.pfx")),
    Refusal("a missing certificate file", "cannot read the certificate file", None, signing("{work}/none.pfx")),
    Refusal("a file that is no certificate", "is not a PKCS#12 certificate file", None, signing("{work}/garbage.pfx")),
    Refusal("a signature that leads to no trusted authority", "leads to no trusted authority", None,
            signing("{certificates}/alone.pfx")),
    Refusal("a time-stamp server that does not answer", "gave no time stamp", None,
            signing("{certificates}/signing.pfx", "--timestamp", "http://127.0.0.1:9/")),
    Refusal("--timestamp with --no-timestamp", "say opposite things", None,
            signing("{certificates}/signing.pfx", "--timestamp", "http://127.0.0.1:9/", "--no-timestamp")),
    Refusal("--no-timestamp without signing", "go with --sign or --pkcs11-key", None, ["--no-timestamp"]),
    Refusal("a customer's certificate without --timestamp or --no-timestamp",
            "without a time stamp stops verifying when the certificate expires on", None,
            ["--sign", "{customer}/signing.pfx", "--password-file", "{customer}/password",
             "--ca", "{customer}/ca.crt"]),
    Refusal("a wrong PIN", "wrong PIN for " + TOKEN_KEY, None, TOKEN + ["--password-file", "{work}/wrong-password"]),
    Refusal("a key that the token lacks", "no private key at pkcs11:token=dist%20test;object=elsewhere", None,
            TOKEN + ["--pkcs11-key", "pkcs11:token=dist%20test;object=elsewhere;type=private"]),
    Refusal("a certificate that the token lacks", "no certificate at pkcs11:token=dist%20test;object=elsewhere", None,
            TOKEN + ["--pkcs11-cert", "pkcs11:token=dist%20test;object=elsewhere;type=cert"]),
    Refusal("a module that cannot be loaded", "cannot load the PKCS#11 module {work}/garbage.pfx", None,
            TOKEN + ["--pkcs11-module", "{work}/garbage.pfx"]),
    Refusal("a token's certificate without the code-signing purpose", "is not for code signing", None,
            TOKEN + ["--pkcs11-cert", "{certificates}/server.crt"]),
    Refusal("a PIN in the key's URI", "must not carry the PIN", None,
            TOKEN + ["--pkcs11-key", TOKEN_KEY + ";pin-value={password}"]),
    Refusal("a token's key without its certificate", "--pkcs11-module, --pkcs11-key and --pkcs11-cert together", None,
            ["--pkcs11-module", "{token_module}", "--pkcs11-key", TOKEN_KEY]),
    Refusal("a version with a third number", "INSTALLER_VERSION must be A.B.0.D", None,
            ["--set", "INSTALLER_VERSION=1.0.3.7"]),
    Refusal("a name that is no build setting", "NOPE is not a build setting", None, ["--set", "NOPE=1"]),
    Refusal("the payload folder as a setting", "INSTALLER_PAYLOAD_DIR is not a build setting", None,
            ["--set", "INSTALLER_PAYLOAD_DIR=/tmp"]),
]


class RefusalsTest(DistTestCase):
    """dist fails, says why, and builds nothing."""

    @classmethod
    def setUpClass(cls):
        WORLD.make_programs()
        for name, text in (("wrong-password", "not the password\n"), ("garbage.pfx", "not a certificate\n")):
            with open(WORLD.path(name), "w") as f:
                f.write(text)
        listed_signed = WORLD.listed_signed
        changed_signed = WORLD.changed_copy(WORLD.path("signed"), WORLD.exe_name)
        cls.fields = dict(work=WORLD.work, certificates=WORLD.certificates, customer=WORLD.customer,
                          listless=WORLD.listless, listed=WORLD.listed, listed_signed=listed_signed,
                          changed_signed=os.path.join(changed_signed, WORLD.exe_name),
                          token_module=WORLD.token_module, password=WORLD.password)

    def outputs(self):
        return [WORLD.path("out" + suffix) for suffix in ("", ".zip", ".iso", ".SHA256SUMS")]

    def test_refusals(self):
        for case in REFUSALS:
            folder = WORLD.variant(case.variant, VARIANTS[case.variant]) if case.variant else WORLD.localised
            message = case.message.format(**self.fields)
            arguments = [argument.format(**self.fields) for argument in case.arguments]
            for output in self.outputs():
                remove(output)
            refused = WORLD.dist(folder, *arguments, WORLD.path("out"), "--zip", "--iso",
                                 "--build-dir", WORLD.build_dir)
            with self.subTest(case.description, check='refused, saying "%s"' % message):
                self.assertNotEqual(refused.status, 0, refused.log)
                self.assertIn(message, refused.log)
            with self.subTest(case.description, check="leaves no output"):
                self.assertEqual([output for output in self.outputs() if os.path.exists(output)], [])
            with self.subTest(case.description, check="leaves no partial folder"):
                self.assertTrue(WORLD.no_partial_left())


class WorkingTreeAndOutputTest(DistTestCase):
    def test_a_working_tree_with_changes_is_refused_and_nothing_written(self):
        # A clone of this commit with one source file more: its dist, without --allow-dirty. (Which
        # changes count is source_tree_test's.)
        clone = WORLD.path("clone")
        checked(["git", "clone", "--quiet", "--shared", REPO, clone])
        open(os.path.join(clone, "install", "experiment.txt"), "w").close()
        out = WORLD.path("dirty-out")
        _, log = run([os.path.join(clone, "scripts", "dist"), WORLD.localised, out])
        with self.subTest("a working tree with changes is refused, naming the change"):
            self.assertIn("install/experiment.txt", log)
            self.assertIn("uncommitted changes; commit them, or give --allow-dirty", log)
        with self.subTest("a working tree with changes: nothing written"):
            self.assertFalse(os.path.exists(out))
            self.assertFalse(os.path.exists(os.path.join(clone, "build")))

    def test_an_existing_output_folder_is_refused_and_kept(self):
        existing = WORLD.path("existing")
        os.makedirs(existing)
        open(os.path.join(existing, "keep"), "w").close()
        built = WORLD.dist_to("existing")
        self.assertNotEqual(built.status, 0)
        self.assertTrue(os.path.exists(os.path.join(existing, "keep")))


ORDER = [ReleasePresetTest, CompleteMediaTest, ListFollowsFolderTest, SettingsAndVersionTest, SignedMediaTest,
         PasswordOnStandardInputTest, TokenSignedTest, ExeFromElsewhereTest, CustomerCertificateTest, RefusalsTest,
         WorkingTreeAndOutputTest]


def load_tests(loader, tests, pattern):
    """The classes in the order in which they build on each other's media, as a release engineer
    would try them."""
    return unittest.TestSuite(loader.loadTestsFromTestCase(case) for case in ORDER)


class CheckTally(unittest.TextTestResult):
    """Counts and names every check: each subTest, and each test that has none."""

    def __init__(self, *arguments, **keywords):
        super().__init__(*arguments, **keywords)
        self.passed, self.failed, self.with_subtests = 0, 0, set()

    def tell(self, ok, description):
        self.stream.writeln(("ok      " if ok else "FAILED  ") + description)
        self.stream.flush()
        if ok:
            self.passed += 1
        else:
            self.failed += 1

    def addSubTest(self, test, subtest, outcome):
        super().addSubTest(test, subtest, outcome)
        self.with_subtests.add(test.id())
        self.tell(outcome is None, subtest.id())

    def addSuccess(self, test):
        super().addSuccess(test)
        if test.id() not in self.with_subtests:
            self.tell(True, test.id())

    def addFailure(self, test, outcome):
        super().addFailure(test, outcome)
        self.tell(False, test.id())

    def addError(self, test, outcome):
        super().addError(test, outcome)
        self.tell(False, str(test))


def main(argv):
    if len(argv) > 2:
        print(__doc__.split("usage: ")[1], file=sys.stderr)
        return 2
    if len(argv) == 2:
        os.environ["DIST_TEST_BUILD_DIR"] = os.path.realpath(argv[1])
    loader = unittest.TestLoader()
    # The release tools' own tests, last: which changes of a working tree count for release media,
    # the README's release example as written in a fresh clone, and the reading of a build tree's
    # description.
    own_tests = ["source_tree_test", "readme_example_test", "build_tree_test"]
    suite = unittest.TestSuite([loader.loadTestsFromModule(sys.modules[__name__]),
                                loader.loadTestsFromNames(own_tests)])
    result = unittest.TextTestRunner(resultclass=CheckTally, verbosity=0, stream=sys.stdout).run(suite)
    print("dist: %d passed, %d failed" % (result.passed, result.failed))
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
