"""The breakdown's steps from the timing marks of several runs: a step name that comes twice in a
run (both windows are forms), a span that starts from the process's creation, and a run that
lacks a mark."""
import unittest

import breakdown

# Two runs of a program whose start and installation both end in "form shown".
MARKS = [
    "program entered\t100000\n", "form shown\t130000\n", "install clicked\t900000\n",
    "files installed\t930000\n", "form shown\t940000\n",
    "program entered\t120000\n", "form shown\t160000\n", "install clicked\t700000\n",
    "files installed\t720000\n", "form shown\t750000\n",
]


class Steps(unittest.TestCase):
    def test_each_run_starts_at_program_entered(self):
        runs = breakdown.runs_of(MARKS)
        self.assertEqual([len(run) for run in runs], [5, 5])

    def test_a_span_ends_at_the_first_last_step_after_its_first(self):
        CASES = [
            ("start, from the process's creation", "program entered", "form shown",
             [("process created → program entered", 100.0), ("… form shown", 30.0)]),
            ("installation, past the start's form shown", "install clicked", "form shown",
             [("… files installed", 30.0), ("… form shown", 10.0)]),
        ]
        run = breakdown.runs_of(MARKS)[0]
        for name, first, last, expected in CASES:
            with self.subTest(name):
                self.assertEqual(breakdown.durations(run, first, last), expected)

    def test_a_run_without_the_marks_is_left_out(self):
        unfinished = MARKS[:5] + ["program entered\t90000\n", "form shown\t95000\n"]
        table = breakdown.table("installation", breakdown.runs_of(unfinished), "install clicked", "form shown")
        self.assertIn("1 runs", table)
        self.assertIn("| install clicked to form shown, whole | 40.0 / 40.0 / 40.0 |", table)


if __name__ == "__main__":
    unittest.main()
