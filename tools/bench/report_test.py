"""The benchmark's verdict on an aim, on pairs that lie within it, beyond it, on its very edge and on
both sides of it: a run warns only when it cannot tell."""
import unittest

import report


class Verdict(unittest.TestCase):
    CASES = [
        ("every pair within", [1.02, 1.05, 1.09], report.MET),
        ("a pair exactly at the aim meets it", [1.00, 1.10], report.MET),
        ("every pair beyond, however wide the spread", [1.35, 1.51, 2.05], report.MISSED),
        ("pairs on both sides", [0.77, 1.05, 2.37], report.CANNOT_TELL),
    ]

    def test_verdicts(self):
        for name, ratios, expected in self.CASES:
            with self.subTest(name):
                self.assertEqual(report.verdict(ratios, 1.1), expected)

    def test_only_a_figure_that_cannot_tell_warns(self):
        for name, ratios, expected in self.CASES:
            with self.subTest(name):
                _, warning = report.row("figure", "ms", ratios, [1.0] * len(ratios), "≤ 1.1×")
                self.assertEqual(warning is not None, expected == report.CANNOT_TELL)

    def test_a_figure_without_an_aim_has_no_verdict(self):
        line, warning = report.row("figure", "ms", [3.0, 1.0], [1.0, 2.0], "—")
        self.assertIsNone(warning)
        self.assertTrue(line.endswith("| — | — |"))


if __name__ == "__main__":
    unittest.main()
