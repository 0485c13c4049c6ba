"""The tally of test cases that scripts/test prints: each kind of output a layer gives counted as the
layer counts it, and a failed run never counted as a success."""
import contextlib
import io
import os
import tempfile
import unittest

import tally

GTEST_FAILING = """[==========] 3 tests from 1 test suite ran. (5 ms total)
[  PASSED  ] 2 tests.
[  FAILED  ] 1 test, listed below:
[  FAILED  ] Files.Copy
"""
UNITTEST_FAILING = "...F\n---\nRan 9 tests in 0.2s\n\nFAILED (failures=1, errors=2, skipped=1)\n"


class CaseCounts(unittest.TestCase):
    CASES = [
        # layer, output, CTest saw it pass, (passed, failed)
        ("ui", "[  PASSED  ] 68 tests.\n", True, (68, 0)),
        ("unit", "[  PASSED  ] 1 test.\n", True, (1, 0)),
        ("win32", GTEST_FAILING, False, (2, 1)),
        ("ui", "[  PASSED  ] 80 tests.\n...\n[  PASSED  ] 12 tests.\n", True, (92, 0)),
        ("ui", "[  PASSED  ] 79 tests.\n" + GTEST_FAILING, False, (81, 1)),
        ("dist", "dist: refusals passed\ndist: 165 passed, 0 failed\n", True, (165, 0)),
        # A unittest layer that counts each of its subTests closes with its own line after unittest's summary.
        ("dist", "ok      a check\nRan 46 tests in 90.1s\n\nOK\ndist: 190 passed, 0 failed\n", True, (190, 0)),
        ("crash", "seed 1: passed\ncrash: 14 passed, 2 failed\n", False, (14, 2)),
        ("bench-report", "....\nRan 4 tests in 0.01s\n\nOK\n", True, (4, 0)),
        ("bench-report", UNITTEST_FAILING, False, (5, 3)),
        ("vm", "[  PASSED  ] 44 tests.\nvm: 133 passed, 0 failed\n", True, (133, 0)),
        ("reproducible", "", True, (1, 0)),
    ]

    def test_counts(self):
        for layer, output, test_passed, expected in self.CASES:
            with self.subTest(layer=layer, output=output):
                self.assertEqual(tally.case_counts(layer, output, test_passed), expected)

    def test_a_failed_run_counts_a_failure_whatever_its_output_says(self):
        # A layer that timed out, crashed or failed its set-up after an earlier summary.
        for output in ["", "[  PASSED  ] 68 tests.\n", "vm: 133 passed, 0 failed\n", "Ran 4 tests in 0s\n\nOK\n"]:
            with self.subTest(output=output):
                self.assertEqual(tally.case_counts("vm", output, False)[1], 1)

    def test_another_layers_closing_line_is_not_this_ones(self):
        self.assertEqual(tally.case_counts("vm", "crash: 16 passed, 0 failed\n", True), (1, 0))


REPORT = """<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="(empty)" tests="4" failures="2">
	<testcase name="unit/Twips.Round" classname="unit/Twips.Round" time="0.1" status="run">
		<system-out>[  PASSED  ] 1 test.
</system-out>
	</testcase>
	<testcase name="unit/Twips.Centre" classname="unit/Twips.Centre" time="0.1" status="fail">
		<failure message=""/>
		<system-out>[  FAILED  ] 1 test, listed below:
</system-out>
	</testcase>
	<testcase name="check-exe" classname="check-exe" time="3" status="run">
		<system-out>imports &amp; headers
check-exe: 59 passed, 0 failed
</system-out>
	</testcase>
	<testcase name="dist" classname="dist" time="1" status="notrun">
		<failure message="Could not find executable"/>
	</testcase>
</testsuite>
"""


class Reports(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.report = os.path.join(self.folder.name, "release.xml")
        with open(self.report, "w", encoding="utf-8") as report:
            report.write(REPORT)

    def tearDown(self):
        self.folder.cleanup()

    def quiet_main(self, reports):
        with contextlib.redirect_stdout(io.StringIO()):
            return tally.main(self.folder.name, reports)

    def test_layers_counted_and_their_output_kept(self):
        layers = tally.tally(tally.read_report(self.report))
        self.assertEqual({name: entry[:2] for name, entry in layers.items()},
                         {"unit": [1, 1], "check-exe": [59, 0], "dist": [0, 1]})
        self.assertEqual(self.quiet_main([self.report]), 1)
        with open(os.path.join(self.folder.name, "check-exe.log"), encoding="utf-8") as log:
            self.assertEqual(log.read(), "imports & headers\ncheck-exe: 59 passed, 0 failed\n")

    def test_a_missing_report_fails_the_tally(self):
        passing = os.path.join(self.folder.name, "host.xml")
        with open(passing, "w", encoding="utf-8") as report:
            report.write(REPORT.split("\t<testcase name=\"unit/Twips.Centre\"")[0] + "</testsuite>\n")
        self.assertEqual(self.quiet_main([passing]), 0)
        self.assertEqual(self.quiet_main([passing, passing + ".absent"]), 1)


if __name__ == "__main__":
    unittest.main()
