"""The README's release example, run as written: its commands are read from the README of a fresh
clone of the commit checked out here and run in that clone one after another, as a release
engineer types them. The clone's own sources build the media, so what the example writes beside
them (the sample folder, the certificate, the media, what the checks unpack) must not make its
working tree count as changed."""
import os
import subprocess
import tempfile
import unittest

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
EXAMPLE_HEADING = "### 5. An example, and checking the media"


def example_commands(readme):
    """The indented command lines of the example's section, as one shell script."""
    lines = readme.splitlines()
    start = lines.index(EXAMPLE_HEADING) + 1
    end = next((n for n in range(start, len(lines)) if lines[n].startswith("#")), len(lines))
    return "\n".join(line[4:] for line in lines[start:end] if line.startswith("    ")) + "\n"


def make_writable(folder):
    # The files extracted from the CD image are read-only, as on a CD.
    for root, folders, _ in os.walk(folder):
        for name in folders:
            os.chmod(os.path.join(root, name), 0o755)


class ReadmeExampleTest(unittest.TestCase):
    def test_the_example_runs_as_written_in_a_fresh_clone(self):
        with tempfile.TemporaryDirectory() as scratch:
            clone = os.path.join(scratch, "clone")
            try:
                subprocess.run(["git", "clone", "--quiet", REPO, clone], check=True)
                with open(os.path.join(clone, "README.md"), encoding="utf-8") as f:
                    commands = example_commands(f.read())
                self.assertIn("scripts/dist localised", commands)
                run = subprocess.run(["bash", "-e", "-c", commands], cwd=clone, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
                self.assertEqual(run.returncode, 0, "the example failed:\n" + commands + "\n" + run.stdout)
                for said in ("Signature verification: ok", "carries no time stamp",
                             "media merako8-cestina-1.00.0007", "signer /CN=Test code signing test",
                             "time stamp none (not time-stamped)"):
                    self.assertIn(said, run.stdout)
            finally:
                make_writable(clone)


if __name__ == "__main__":
    unittest.main()
