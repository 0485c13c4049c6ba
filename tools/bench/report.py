"""Prints the benchmark's table from its samples: each timing and memory figure of the installer
and of its floor with minimum, median and maximum over the runs, the ratio of each run's pair
(the two were measured in the same run, one after the other) likewise, and a warning on every
figure whose ratios spread wider than the effect that the median ratio shows.

usage: report.py SAMPLES ROWS
SAMPLES: lines "NAME VALUE VALUE ...", the values in the order of the runs.
ROWS: lines "LABEL|UNIT|INSTALLER_SAMPLE|FLOOR_SAMPLE|AIM".
"""
import statistics
import sys


def spread(values, digits=1):
    return " / ".join("%.*f" % (digits, v) for v in (min(values), statistics.median(values), max(values)))


def row(label, unit, ours, floor, aim):
    ratios = [a / b for a, b in zip(ours, floor) if b > 0]
    median_ratio = statistics.median(ratios)
    effect = abs(median_ratio - 1)
    width = max(ratios) - min(ratios)
    wide = width > effect
    line = "| %s | %s %s | %s %s | %s×%s | %s |" % (label, spread(ours), unit, spread(floor), unit, spread(ratios, 2),
                                                   " ⚠" if wide else "", aim)
    warning = None
    if wide:
        warning = ("%s: the ratios spread over %.2f (%.2f× to %.2f×), wider than the effect of %.2f that their median "
                   "%.2f× shows: this run cannot tell the two apart" % (label, width, min(ratios), max(ratios), effect,
                                                                        median_ratio))
    return line, warning


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    samples = {}
    with open(argv[1]) as f:
        for line in f:
            name, *values = line.split()
            samples[name] = [float(v) for v in values]
    warnings = []
    print("| figure | installer: min / median / max | floor: min / median / max | ratio of each run's pair: "
          "min / median / max | aim |")
    print("|---|---|---|---|---|")
    with open(argv[2]) as f:
        for figure_line in f:
            label, unit, ours, floor, aim = figure_line.rstrip("\n").split("|")
            line, warning = row(label, unit, samples[ours], samples[floor], aim)
            print(line)
            if warning:
                warnings.append(warning)
    if warnings:
        print()
    for warning in warnings:
        print("- WARNING: " + warning)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
