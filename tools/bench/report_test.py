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

    def test_an_aim_of_the_peer_at_one(self):
        # Beside the peer the aim is 1.0×: a pair as fast as the peer meets it, one a hair slower does not.
        self.assertEqual(report.verdict([0.93, 1.00], report.aim_limit("≤ 1.0×")), report.MET)
        self.assertEqual(report.verdict([0.98, 1.01], report.aim_limit("≤ 1.0×")), report.CANNOT_TELL)
        self.assertEqual(report.verdict([1.01, 1.30], report.aim_limit("≤ 1.0×")), report.MISSED)


class Heading(unittest.TestCase):
    def test_the_floor_unless_the_sides_are_named(self):
        self.assertIn("| installer: min / median / max | floor: min", report.heading())
        self.assertIn("| installer: min / median / max | NSIS peer: min", report.heading("installer", "NSIS peer"))


if __name__ == "__main__":
    unittest.main()
