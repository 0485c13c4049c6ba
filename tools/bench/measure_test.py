"""The benchmark's measuring without Wine: the order of each run's steps, the figures read from a
program's report, a step that measured nothing, the Windows paths of the copies, the media's sizes
and the sizes' verdicts."""
import os
import tempfile
import unittest

import measure


class Rotation(unittest.TestCase):
    def test_each_step_comes_first_in_turn_and_every_step_runs_once_a_run(self):
        cases = [
            # steps, runs, the first step of each run
            (["installer", "floors"], 4, ["installer", "floors", "installer", "floors"]),
            (["installer", "dev", "peer", "floors"], 5, ["installer", "dev", "peer", "floors", "installer"]),
        ]
        for steps, runs, firsts in cases:
            with self.subTest(steps=steps):
                orders = [measure.in_rotation(run, steps) for run in range(1, runs + 1)]
                self.assertEqual([order[0] for order in orders], firsts)
                for order in orders:
                    self.assertEqual(sorted(order), sorted(steps))


class Figures(unittest.TestCase):
    REPORT = "visible_after 9\nvisible 181.5\ncompleted 902\npeak_kb 5120\nexit 0\n"

    def test_a_figure_is_read_by_its_whole_name(self):
        for name, expected in [("visible", "181.5"), ("completed", "902"), ("peak_kb", "5120"), ("peak", "")]:
            with self.subTest(name=name):
                self.assertEqual(measure.figure(self.REPORT, name), expected)

    def test_a_step_that_measured_nothing_ends_the_benchmark(self):
        samples = measure.Samples()
        samples.record("start_installer", "181.5")
        with self.assertRaisesRegex(measure.Stop, "no figure for start_installer"):
            samples.record("start_installer", "")
        self.assertEqual(samples.values, {"start_installer": [181.5]})


class Copies(unittest.TestCase):
    def test_each_copy_of_the_set_by_its_windows_paths(self):
        wine = measure.Wine("wine64", "/prefix/drive_c", "C:\\Program Files\\Merako 8")
        self.assertEqual(wine.programs, "/prefix/drive_c/Program Files/Merako 8/programs")
        arguments = wine.copy_arguments("media1")
        self.assertEqual(arguments[:2], ["C:\\media1\\dll\\810\\MainTextEN.dll",
                                         "C:\\Program Files\\Merako 8\\programs\\maintexten.dll"])
        self.assertEqual(len(arguments), 2 * len(measure.set_810_plan()))
        self.assertFalse([argument for argument in arguments if "/" in argument])

    def test_the_copied_files_add_up_to_the_media_size_and_every_file_of_the_media_is_there(self):
        with tempfile.TemporaryDirectory() as drive_c:
            measure.make_media(drive_c, "media1", 1)
            dll = os.path.join(drive_c, "media1", "dll")
            for entry in measure.media_files():
                self.assertTrue(os.path.isfile(os.path.join(dll, entry)), entry)
            copied = sum(os.path.getsize(os.path.join(dll, source)) for source, _ in measure.set_810_plan())
            english = sum(os.path.getsize(os.path.join(drive_c, "english_media1", target))
                          for _, target in measure.set_810_plan())
            self.assertEqual((copied, english), (1024 * 1024, 1024 * 1024))


class Sizes(unittest.TestCase):
    def test_the_aim_is_met_up_to_its_very_byte(self):
        cases = [
            ("within", 100 * 1024, "| code | 100.0 KB | 50.0 KB | 2.00× | ≤ 150 KB | met |"),
            ("on the aim", 150 * 1024, "| code | 150.0 KB | 50.0 KB | 3.00× | ≤ 150 KB | met |"),
            ("one byte beyond", 150 * 1024 + 1, "| code | 150.0 KB | 50.0 KB | 3.00× | ≤ 150 KB | missed |"),
        ]
        for description, ours, expected in cases:
            with self.subTest(description):
                self.assertEqual(measure.size_row("code", ours, 50 * 1024, 150), expected)

    def test_a_size_without_an_aim_or_a_floor(self):
        self.assertEqual(measure.size_row("file", 2048, 0), "| file | 2.0 KB | 0.0 KB | — | — | — |")


if __name__ == "__main__":
    unittest.main()
