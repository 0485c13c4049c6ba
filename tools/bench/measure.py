"""The benchmark's measuring: the media it installs, the runs of the installer and of its floors
(and of the NSIS peer) in rotation after a warm-up, the samples of every figure, and the tables that
scripts/bench prints. scripts/bench makes the Wine prefix, the display, the host's registry values
and the builds, and calls this under that display and prefix.

usage: measure.py media DRIVE_C NAME TOTAL_MB
         media whose copied files add up to TOTAL_MB under DRIVE_C/NAME/dll, and English files as
         big under DRIVE_C/english_NAME
       measure.py run OPTIONS [--runs N] [--peer DEV_EXE PEER_EXE] [--paced-media NAME --rate MB_PER_S]
         the runs over the media media1 and media200 (and, with the development build, over media
         whose set is delivered through pipes at a set rate, as a CD delivers it, from drive D:),
         then the tables of figures and sizes
       measure.py paced-media DRIVE_C NAME TOTAL_MB
         such media: NAME/dll with the set's sources as pipes, their bytes beside it in paced_NAME
       measure.py breakdown OPTIONS [--runs N] --media NAME --mb MB
         the runs of the builds with timing marks, then where their time goes, step by step
OPTIONS: --wine WINE64 --drive-c DIR --main-path 'C:\\...' --exe EXE_NAME
"""
import argparse
import os
import select
import shutil
import subprocess
import sys
import threading
import time

import breakdown
import report

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
# The release checker's reader of executables and the product's facts, beside it.
sys.path.insert(0, os.path.join(REPO, "tools", "pe_check"))
import build_tree
import pe_file
from product_facts import media_files, set_810_plan


class Stop(Exception):
    """A step that could not measure: the benchmark ends, saying why."""


def make_media(drive_c, name, total_mb):
    """Media whose every file is there, the set's copies of random bytes adding up to total_mb, and
    the host's English files as big."""
    size = total_mb * 1024 // len(set_810_plan()) * 1024
    dll = os.path.join(drive_c, name, "dll")
    for entry in media_files():
        write(os.path.join(dll, entry), (entry + "\n").encode())
    for source, _ in set_810_plan():
        write(os.path.join(dll, source), os.urandom(size))
    for _, target in set_810_plan():
        write(os.path.join(drive_c, "english_" + name, target), os.urandom(size))


def make_paced_media(drive_c, name, total_mb):
    """Media as make_media makes them, whose set's sources are pipes; the bytes that each pipe
    delivers lie in paced_NAME under the source's name."""
    make_media(drive_c, name, total_mb)
    dll = os.path.join(drive_c, name, "dll")
    for source, _ in set_810_plan():
        content = os.path.join(drive_c, "paced_" + name, source)
        os.makedirs(os.path.dirname(content), exist_ok=True)
        os.replace(os.path.join(dll, source), content)
        os.mkfifo(os.path.join(dll, source))


class PacedSource(threading.Thread):
    """Delivers the set's bytes through the media's pipes, one after the other in the plan's order
    and never faster than the rate, as a CD drive delivers a disc's files to its one reader. Each
    pipe is held open for writing from before the installer starts, so that no read of it can find
    it without a writer (an end of file); the clock starts when the installer first takes bytes
    from the first pipe, and no piece goes out before its time at the rate from then on."""

    PIECE = 64 * 1024  # what a pipe holds

    def __init__(self, drive_c, media, rate_mb_s):
        super().__init__(daemon=True)
        self.pipes = [(os.path.join(drive_c, media, "dll", source), os.path.join(drive_c, "paced_" + media, source))
                      for source, _ in set_810_plan()]
        # Read and write: the open does not wait for a reader, and the pipe has a writer at once.
        self.writers = [os.open(pipe, os.O_RDWR) for pipe, _ in self.pipes]
        self.bytes_per_s = rate_mb_s * 1024 * 1024
        self.total = sum(os.path.getsize(content) for _, content in self.pipes)
        self.delivered_ms = None

    def nominal_ms(self):
        """How long the set's bytes take at the rate."""
        return 1000.0 * self.total / self.bytes_per_s

    def run(self):
        start, sent = None, 0
        for writer, (_, content_path) in zip(self.writers, self.pipes):
            with open(content_path, "rb") as content:
                data = content.read()
            for offset in range(0, len(data), self.PIECE):
                if start is not None:
                    time.sleep(max(0.0, start + sent / self.bytes_per_s - time.monotonic()))
                piece = memoryview(data)[offset:offset + self.PIECE]
                while piece:
                    piece = piece[os.write(writer, piece):]
                sent += min(self.PIECE, len(data) - offset)
                if start is None:  # the first piece fills the pipe: the clock starts when it drains
                    select.select([], [writer], [])
                    start = time.monotonic()
            os.close(writer)  # the end of the file, once the installer has read the rest
        self.delivered_ms = 1000.0 * (time.monotonic() - start)

    def release(self):
        """Takes what a writer still waits to deliver: the installation ended without it."""
        deadline = time.monotonic() + 5
        readers = [os.open(pipe, os.O_RDONLY | os.O_NONBLOCK) for pipe, _ in self.pipes]
        while self.is_alive() and time.monotonic() < deadline:
            for reader in readers:
                try:
                    os.read(reader, self.PIECE)
                except BlockingIOError:
                    pass
        for reader in readers:
            os.close(reader)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def figure(output, name):
    """The value of a figure "NAME VALUE" in a program's report; "" where it has none."""
    return next((line[len(name) + 1:] for line in output.splitlines() if line.startswith(name + " ")), "")


def in_rotation(run, steps):
    """The steps in turn, run N starting with the Nth (counted round), so that each comes first, and
    after each of the others, as often as the runs allow."""
    return [steps[(run - 1 + i) % len(steps)] for i in range(len(steps))]


class Samples:
    """Each figure's values, in the order of the runs."""

    def __init__(self):
        self.values = {}

    def record(self, name, value):
        if not value:
            raise Stop("no figure for " + name)
        self.values.setdefault(name, []).append(float(value))


def kb(size):
    return "%.1f" % (size / 1024)


def ratio(ours, other):
    return "%.2f×" % (ours / other) if other > 0 else "—"


def size_row(label, ours, other, aim_kb=None):
    """A row of the sizes' table; an aim in KB is met when ours is within it."""
    aim, told = "—", "—"
    if aim_kb is not None:
        aim, told = "≤ %d KB" % aim_kb, "met" if ours <= aim_kb * 1024 else "missed"
    return "| %s | %s KB | %s KB | %s | %s | %s |" % (label, kb(ours), kb(other), ratio(ours, other), aim, told)


def sizes(exe):
    """The file size and the sizes of its .text and .rsrc sections, in bytes."""
    pe = pe_file.read(exe)
    return len(pe.data), pe.section_size(".text"), pe.section_size(".rsrc")


def own_text(build_dir, exe_name):
    """The .text of the objects the installer is linked from, as the build names them (objects of an
    earlier layout of the build may still lie in the folder)."""
    inputs = subprocess.run(["ninja", "-C", build_dir, "-t", "inputs", "app/" + exe_name], stdout=subprocess.PIPE,
                            text=True, check=True).stdout.split()
    objects = [os.path.join(build_dir, path) for path in inputs if path.endswith(".obj")]
    listing = subprocess.run(["i686-w64-mingw32-size", "-A", *objects], stdout=subprocess.PIPE, text=True,
                             check=True).stdout
    return sum(int(fields[1]) for fields in (line.split() for line in listing.splitlines())
               if len(fields) >= 2 and fields[0].startswith(".text"))


class Wine:
    """The programs of the prefix, run from its C: drive, and the host's programs folder."""

    def __init__(self, wine64, drive_c, main_path):
        self.wine64, self.drive_c = wine64, drive_c
        self.main_path = main_path
        self.programs = os.path.join(drive_c, *main_path[3:].split("\\"), "programs")

    def drive(self, *arguments, environment=None):
        """The window driver's report. The driver tells on its standard output why it could not go
        on; that goes to the terminal."""
        done = subprocess.run([self.wine64, "C:\\window_driver.exe", *arguments], stdout=subprocess.PIPE, text=True,
                              env=dict(os.environ, **(environment or {})))
        output = done.stdout.replace("\r", "")
        if done.returncode != 0:
            print(output, file=sys.stderr)
            raise Stop("the window driver stopped: " + " ".join(arguments))
        return output

    def copy_arguments(self, media):
        """Source and target of each copy of the set, as Windows names them."""
        pairs = [("C:\\%s\\dll\\%s" % (media, source.replace("/", "\\")),
                  "%s\\programs\\%s" % (self.main_path, target)) for source, target in set_810_plan()]
        return [path for pair in pairs for path in pair]

    def plain_copy(self, media, *mode):
        """The copies of the set, timed inside; their time in ms."""
        done = subprocess.run([self.wine64, "C:\\plain_copy.exe", *mode, *self.copy_arguments(media)],
                              stdout=subprocess.PIPE, text=True)
        return figure(done.stdout.replace("\r", ""), "copied")

    def make_programs_folder(self):
        """The host's folder of programs, which the host's registry values name."""
        os.makedirs(self.programs, exist_ok=True)

    def english_host(self, media):
        """The host as installed, with English files of the sizes of the media's Czech ones, after
        the disk has caught up: a copy over the files of the run before would pay for freeing other
        sizes than a real installation frees, and a flush for the writes of the run before."""
        english = os.path.join(self.drive_c, "english_" + media)
        for name in os.listdir(english):
            shutil.copy(os.path.join(english, name), self.programs)
        os.sync()


class Bench:
    def __init__(self, wine, exe_name, dev_exe=None, peer_exe=None, paced=None):
        self.wine, self.exe_name = wine, exe_name
        self.dev_exe, self.peer_exe = dev_exe, peer_exe
        self.paced = paced  # (media, MB/s) of the paced source, when the development build is there
        self.samples = Samples()

    def installed(self, description, *arguments):
        output = self.wine.drive(*arguments)
        if "exit 0" not in output.splitlines():
            print(output, file=sys.stderr)
            raise Stop(description + " failed")
        return output

    def measure_program(self, name, exe, media, *step):
        """One run of an installer from the media: start, tick, install, memory, finish. name is the
        installer (the release build, with its list), dev (the development build) or peer."""
        output = self.installed("the installation by %s from %s" % (exe, media), "C:\\%s\\%s" % (media, exe), *step,
                                "start", "tick", "install", "memory", "finish")
        if media == "media1":
            self.samples.record("start_" + name, figure(output, "visible"))
        self.samples.record("install_%s_%s" % (name, media), figure(output, "completed"))
        self.samples.record("peak_%s_%s" % (name, media), figure(output, "peak_kb"))

    def minimal_installation(self, media, program="minimal_window"):
        """The minimal program's installation of the same files: verified copies, then a second window."""
        arguments = ["arg:" + argument for argument in self.wine.copy_arguments(media)]
        return self.installed("the minimal installation", "C:\\%s.exe" % program, *arguments,
                              "start", "install", "memory", "finish")

    def minimal(self):
        output = self.wine.drive("C:\\minimal_window.exe", "start", "memory", "close")
        self.samples.record("start_minimal", figure(output, "visible"))
        self.samples.record("peak_minimal", figure(output, "peak_kb"))
        styled = self.wine.drive("C:\\minimal_styled_window.exe", "start", "close")
        self.samples.record("start_styled", figure(styled, "visible"))

    def measure_minimal_installation(self, media):
        output = self.minimal_installation(media)
        self.samples.record("minimal_install_" + media, figure(output, "completed"))
        # Its peak holds what a verified copy loads (the CryptoAPI provider), as the installer's does.
        self.samples.record("peak_minimal_install_" + media, figure(output, "peak_kb"))

    def uncounted_start(self):
        """The next program to start after 200 MB written without a flush waits for the disk, sync
        or not (measured: 500-650 ms where 180-240 is usual, on whichever side came next): a start
        that is not counted takes that wait."""
        self.wine.drive("C:\\minimal_window.exe", "start", "close")

    # One run is two rounds, each the installer and its floors one after the other: the small one
    # holds the starts, so that no 200 MB copy comes between a pair of starts, and the large one the
    # 200 MB.
    def small_floors(self):
        os.sync()
        self.minimal()
        self.wine.english_host("media1")
        self.measure_minimal_installation("media1")
        self.wine.english_host("media1")
        self.samples.record("verified_copy_media1", self.wine.plain_copy("media1", "--verify"))

    def large_floors(self):
        self.wine.english_host("media200")
        self.measure_minimal_installation("media200")
        self.wine.english_host("media200")
        parallel = self.minimal_installation("media200", "minimal_parallel_window")
        self.samples.record("minimal_parallel_install_media200", figure(parallel, "completed"))
        for name, mode in (("verified_copy", ["--verify"]), ("overlapped_copy", ["--overlapped"]),
                           ("flushed_copy", ["--flush"]), ("copy", []), ("digest", ["--digest"])):
            self.wine.english_host("media200")
            self.samples.record(name + "_media200", self.wine.plain_copy("media200", *mode))
        self.uncounted_start()

    def paced_installation(self):
        """The development build (no list: a pipe has no size to check against one) installs the
        set from the paced source on D:, a CD drive to Wine: click to completion window against the
        time that the source takes to deliver the set's bytes."""
        media, rate = self.paced
        self.wine.english_host(media)
        source = PacedSource(self.wine.drive_c, media, rate)
        source.start()
        try:
            output = self.installed("the installation from the paced source", "D:\\" + self.dev_exe,
                                    "start", "tick", "install", "finish")
        finally:
            source.join(timeout=5)
            if source.is_alive():
                source.release()
        if source.delivered_ms is None:
            raise Stop("the installation left pipes of the paced source unread")
        self.samples.record("install_dev_paced", figure(output, "completed"))
        self.samples.record("delivery_paced", "%.3f" % source.nominal_ms())
        self.samples.record("delivered_paced", "%.3f" % source.delivered_ms)

    def sides(self):
        """Each installer measured: its name in the samples, its file on the media and the driver's
        step before its start."""
        sides = [("installer", self.exe_name, [])]
        if self.peer_exe:
            sides += [("dev", self.dev_exe, []), ("peer", self.peer_exe, ["nsis"])]
        return sides

    def installation(self, media, name, exe, step):
        self.wine.english_host(media)
        self.measure_program(name, exe, media, *step)
        if name == "peer" and media == "media200":
            # The peer's copies are not flushed: the start after them waits for the disk (above).
            self.uncounted_start()

    def rounds(self):
        small = [lambda side=side: self.installation("media1", *side) for side in self.sides()]
        large = [lambda side=side: self.installation("media200", *side) for side in self.sides()]
        return small + [self.small_floors], large + [self.large_floors]

    def warm_up(self):
        """Not counted: the first start of a program under Wine loads its DLLs from disk, and the
        first reads of the media fill the disk cache."""
        self.wine.drive("C:\\minimal_window.exe", "start", "close")
        self.wine.drive("C:\\minimal_styled_window.exe", "start", "close")
        for media in ("media1", "media200"):
            self.minimal_installation(media)
            for _, exe, step in self.sides():
                self.wine.drive("C:\\%s\\%s" % (media, exe), *step, "start", "tick", "install", "finish")
            self.wine.plain_copy(media, "--verify")

    def measure(self, runs):
        self.warm_up()
        small, large = self.rounds()
        for run in range(1, runs + 1):
            print("   run %d" % run, file=sys.stderr)
            for step in in_rotation(run, small) + in_rotation(run, large):
                step()
            if self.paced and self.dev_exe:
                self.paced_installation()
        return self.samples.values


ROWS = [
    ("start to window visible (minimal program with the installer's manifest and version 6 of the common controls)",
     "ms", "start_installer", "start_styled", "≤ 1.1×"),
    ("start to window visible (minimal Win32 program, no manifest)", "ms", "start_installer", "start_minimal", "—"),
    ("installation, 1 MB (minimal program: verified copies, then a second window with the completion window's "
     "controls, font and artwork)", "ms", "install_installer_media1", "minimal_install_media1", "≤ 1.1×"),
    ("installation, 1 MB (CopyFileW, flushed, SHA-256)", "ms", "install_installer_media1", "verified_copy_media1",
     "—"),
    ("installation, 200 MB (minimal program: the verified copies side by side, each in the installer's overlapped "
     "pass, then that second window)", "ms", "install_installer_media200", "minimal_parallel_install_media200",
     "≤ 1.1×"),
    ("installation, 200 MB (minimal program: verified copies one after another, then that second window)", "ms",
     "install_installer_media200", "minimal_install_media200", "—"),
    ("installation, 200 MB (CopyFileW, flushed, SHA-256)", "ms", "install_installer_media200",
     "verified_copy_media200", "—"),
    ("installation, 200 MB (the installer's overlapped pass alone, one copy after another, flushed)", "ms",
     "install_installer_media200", "overlapped_copy_media200", "—"),
    ("installation, 200 MB (CopyFileW, flushed, no digest)", "ms", "install_installer_media200",
     "flushed_copy_media200", "—"),
    ("installation, 200 MB (CopyFileW alone)", "ms", "install_installer_media200", "copy_media200", "—"),
    ("peak working set after a 1 MB installation (minimal program: verified copies, then that second window)", "KB",
     "peak_installer_media1", "peak_minimal_install_media1", "≤ 1.5×"),
    ("peak working set after a 1 MB installation (minimal program: one window)", "KB", "peak_installer_media1",
     "peak_minimal", "—"),
    ("peak working set after a 200 MB installation (minimal program: verified copies, then that second window)",
     "KB", "peak_installer_media200", "peak_minimal_install_media200", "—"),
]

# Beside the peer: the release build (its list, every copy verified) and the development build (no
# list, no verification) each against the NSIS installer of the same job, run by run.
PEER_ROWS = [
    ("start to window visible: release build", "ms", "start_installer", "start_peer", "≤ 1.0×"),
    ("start to window visible: development build", "ms", "start_dev", "start_peer", "≤ 1.0×"),
    ("installation, 1 MB, click to finish window visible: release build (verified)", "ms",
     "install_installer_media1", "install_peer_media1", "≤ 1.0×"),
    ("installation, 1 MB, click to finish window visible: development build (unverified)", "ms",
     "install_dev_media1", "install_peer_media1", "≤ 1.0×"),
    ("installation, 200 MB, click to finish window visible: release build (verified)", "ms",
     "install_installer_media200", "install_peer_media200", "≤ 1.0×"),
    ("installation, 200 MB, click to finish window visible: development build (unverified)", "ms",
     "install_dev_media200", "install_peer_media200", "≤ 1.0×"),
    ("peak working set after a 1 MB installation: release build", "KB", "peak_installer_media1", "peak_peer_media1",
     "≤ 1.0×"),
    ("peak working set after a 1 MB installation: development build", "KB", "peak_dev_media1", "peak_peer_media1",
     "≤ 1.0×"),
    ("peak working set after a 200 MB installation: release build", "KB", "peak_installer_media200",
     "peak_peer_media200", "≤ 1.0×"),
    ("peak working set after a 200 MB installation: development build", "KB", "peak_dev_media200",
     "peak_peer_media200", "≤ 1.0×"),
]


# The floor itself against the least any verified copy costs, and the installation from a source
# that delivers its bytes at a set rate against the time that the source takes.
YARDSTICK_ROWS = [
    ("the side-by-side floor of the 200 MB installation against the SHA-256 of its largest file alone", "ms",
     "minimal_parallel_install_media200", "digest_media200", "—"),
]
PACED_ROWS = [
    ("installation from the paced source, click to finish window visible: development build, one reader", "ms",
     "install_dev_paced", "delivery_paced", "≤ 1.05×"),
    ("the paced source's delivery as measured against its nominal time", "ms", "delivered_paced", "delivery_paced",
     "—"),
]


def load_average():
    """The load average of the last 1, 5 and 15 minutes, as uptime gives it."""
    return subprocess.run(["uptime"], stdout=subprocess.PIPE, text=True).stdout.split("load average: ")[1].strip()


def output_of(*command):
    return subprocess.run(command, stdout=subprocess.PIPE, text=True).stdout.strip()


def build(*path):
    return os.path.join(REPO, "build", *path)


def print_figures(samples, arguments, runs, load_at_start):
    installer = sizes(build("release", "app", arguments.exe))
    minimal = sizes(build_tree.read(build("release"))["minimal_window"])
    processors = os.cpu_count()
    print()
    print("Figures under Wine %s, %d cores, %d runs after a warm-up; sizes of the 32-bit release build."
          % (output_of(arguments.wine, "--version"), processors, runs))
    # The installer stages a file per worker, one per processor that the system gives it.
    print("Processors: %d; the installer's workers for the %d files of the 200 MB plan: %d."
          % (processors, len(set_810_plan()), min(processors, len(set_810_plan()))))
    print("Load average (1, 5, 15 minutes) when the runs began: %s; when they ended: %s."
          % (load_at_start, load_average()))
    print()
    print("\n".join(report.table(samples, ROWS)))
    print()
    print("\n".join(report.table(samples, YARDSTICK_ROWS, "floor", "digest")))
    print()
    if "install_dev_paced" in samples:
        print("From a source that delivers the set's %d MB at %s MB/s, a CD drive to Wine (its one reader):"
              % (arguments.paced_mb, arguments.rate))
        print()
        print("\n".join(report.table(samples, PACED_ROWS, "installation", "nominal delivery")))
        print()
    print("| size | installer | minimal program | ratio | aim | this run |")
    print("|---|---|---|---|---|---|")
    print(size_row("executable file", installer[0], minimal[0]))
    print(size_row("code, .text", installer[1], minimal[1], 150))
    print("| code of the installer's own object files, .text (before the linker merges duplicates) | %s KB | | | | |"
          % kb(own_text(build("release"), arguments.exe)))
    print(size_row("resources, .rsrc: artwork, icon, version, manifest", installer[2], minimal[2]))
    if not arguments.peer:
        return
    print()
    print("Beside the NSIS peer (tools/bench/peer_installer.nsi, %s, Modern UI 2): the x86-64 builds timed under"
          % output_of("makensis", "-VERSION"))
    print("the same wine64, the installer's release build (with the list of its media: verified copies) and its "
          "development")
    print("build (the wine preset, no list: unverified) each against the peer, in the same runs.")
    print()
    print("\n".join(report.table(samples, PEER_ROWS, "installer", "NSIS peer")))
    print()
    print("| size | installer | NSIS peer | ratio | aim | this run |")
    print("|---|---|---|---|---|---|")
    print(size_row("executable file, 32-bit (the release preset; the peer's x86-unicode stub)", installer[0],
                   sizes(build("bench-peer", "peer_x86.exe"))[0]))
    print(size_row("executable file, x86-64 (the timed builds: with the list of the 200 MB media; amd64-unicode)",
                   sizes(build("bench-wine", "app", arguments.exe))[0],
                   sizes(build("bench-peer", "peer_amd64.exe"))[0]))


def run_bench(arguments):
    wine = Wine(arguments.wine, arguments.drive_c, arguments.main_path)
    wine.make_programs_folder()
    paced = (arguments.paced_media, arguments.rate) if arguments.paced_media else None
    bench = Bench(wine, arguments.exe, *(arguments.peer or [None, None]), paced=paced)
    load_at_start = load_average()
    print("== a warm-up and %d runs of each (load average %s)" % (arguments.runs, load_at_start), file=sys.stderr)
    samples = bench.measure(arguments.runs)
    print_figures(samples, arguments, arguments.runs, load_at_start)


def run_breakdown(arguments):
    """Where the start and the installation spend their time, from the timing marks of builds that
    note them (platform/timing_marks.h), the installer's next to the minimal programs'."""
    wine, media = Wine(arguments.wine, arguments.drive_c, arguments.main_path), arguments.media
    wine.make_programs_folder()
    installer = "C:\\%s\\%s" % (media, arguments.exe)
    installation = ["arg:" + argument for argument in wine.copy_arguments(media)]
    marks = os.path.join(arguments.drive_c, "marks")
    os.makedirs(marks, exist_ok=True)

    def marked(name, *driven):  # one run, whose marks go to C:\marks\NAME
        wine.drive(*driven, environment={"INSTALLER_TIMING_FILE": "C:\\marks\\" + name})

    print("== a warm-up and %d runs of each, with timing marks" % arguments.runs, file=sys.stderr)
    wine.drive(installer, "start", "tick", "install", "finish")
    wine.drive("C:\\minimal_window.exe", "start", "close")
    wine.drive("C:\\minimal_styled_window.exe", "start", "close")
    wine.drive("C:\\minimal_window.exe", *installation, "start", "install", "finish")
    for run in range(1, arguments.runs + 1):
        print("   run %d" % run, file=sys.stderr)
        wine.english_host(media)
        marked("installer", installer, "start", "tick", "install", "finish")
        os.sync()
        marked("minimal", "C:\\minimal_window.exe", "start", "close")
        os.sync()
        marked("styled", "C:\\minimal_styled_window.exe", "start", "close")
        wine.english_host(media)
        marked("minimal_installation", "C:\\minimal_window.exe", *installation, "start", "install", "finish")
    print()
    print("Timing marks under Wine %s, %d cores, %d runs after a warm-up."
          % (output_of(arguments.wine, "--version"), os.cpu_count(), arguments.runs))
    print()
    tables = [
        ("Installer, start", "installer", "program entered", "form painted"),
        ("Minimal program, start", "minimal", "program entered", "form painted"),
        ("Minimal program with version 6 of the common controls, start", "styled", "program entered", "form painted"),
        ("Installer, %s MB installation" % arguments.mb, "installer", "install clicked", "welcome window hidden"),
        ("Minimal program, %s MB installation" % arguments.mb, "minimal_installation", "install clicked",
         "form painted"),
    ]
    for title, name, first, last in tables:
        with open(os.path.join(marks, name), encoding="utf-8") as lines:
            print(breakdown.table(title, breakdown.runs_of(lines), first, last))


def parser():
    top = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    commands = top.add_subparsers(dest="command", required=True)
    for name in ("media", "paced-media"):
        media = commands.add_parser(name)
        media.add_argument("drive_c")
        media.add_argument("name")
        media.add_argument("total_mb", type=int)
    for name in ("run", "breakdown"):
        command = commands.add_parser(name)
        command.add_argument("--wine", required=True)
        command.add_argument("--drive-c", required=True)
        command.add_argument("--main-path", required=True)
        command.add_argument("--exe", required=True)
        command.add_argument("--runs", type=int, default=9)
    commands.choices["run"].add_argument("--peer", nargs=2, metavar=("DEV_EXE", "PEER_EXE"))
    commands.choices["run"].add_argument("--paced-media")
    commands.choices["run"].add_argument("--paced-mb", type=int, default=0)
    commands.choices["run"].add_argument("--rate", type=float, default=8)
    commands.choices["breakdown"].add_argument("--media", required=True)
    commands.choices["breakdown"].add_argument("--mb", required=True)
    return top


def main(argv):
    arguments = parser().parse_args(argv[1:])
    try:
        if arguments.command == "media":
            make_media(arguments.drive_c, arguments.name, arguments.total_mb)
        elif arguments.command == "paced-media":
            make_paced_media(arguments.drive_c, arguments.name, arguments.total_mb)
        elif arguments.command == "run":
            run_bench(arguments)
        else:
            run_breakdown(arguments)
    except Stop as stop:
        print("bench: %s" % stop, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
