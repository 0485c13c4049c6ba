"""Prints the benchmark's table from its samples: each timing and memory figure of the installer
and of its floor with minimum, median and maximum over the runs, the ratio of each run's pair
(the two were measured in the same run, one after the other) likewise, and for each figure with an
aim whether this run shows the aim met (every pair within it), missed (every pair beyond it) or
cannot tell (the pairs fall on both sides of it), with a warning on the last.

usage: report.py SAMPLES ROWS [OURS FLOOR]
SAMPLES: lines "NAME VALUE VALUE ...", the values in the order of the runs.
ROWS: lines "LABEL|UNIT|INSTALLER_SAMPLE|FLOOR_SAMPLE|AIM", AIM "≤ 1.1×" or "—" for none.
OURS, FLOOR: the headings of the two sides' columns, "installer" and "floor" unless given (the
benchmark's rows beside the NSIS peer name the peer in place of the floor).
"""
import statistics
import sys

MET, MISSED, CANNOT_TELL = "met", "missed", "cannot tell ⚠"


def spread(values, digits=1):
    return " / ".join("%.*f" % (digits, v) for v in (min(values), statistics.median(values), max(values)))


def aim_limit(aim):
    """The highest ratio that meets an aim written "≤ 1.1×"; None for a figure without an aim."""
    text = aim.strip()
    if not text.startswith("≤"):
        return None
    return float(text.lstrip("≤").rstrip("×").strip())


def verdict(ratios, limit):
    """What this run tells of the aim: every pair within it, every pair beyond it, or both kinds."""
    within = sum(1 for r in ratios if r <= limit)
    if within == len(ratios):
        return MET
    if within == 0:
        return MISSED
    return CANNOT_TELL


def row(label, unit, ours, floor, aim):
    ratios = [a / b for a, b in zip(ours, floor) if b > 0]
    limit = aim_limit(aim)
    told = verdict(ratios, limit) if limit is not None else "—"
    line = "| %s | %s %s | %s %s | %s× | %s | %s |" % (label, spread(ours), unit, spread(floor), unit,
                                                     spread(ratios, 2), aim, told)
    warning = None
    if told == CANNOT_TELL:
        above = sum(1 for r in ratios if r > limit)
        warning = ("%s: %d of the %d pairs are beyond the aim of %s and %d within it (%.2f× to %.2f×): this run "
                   "cannot tell whether the aim is met" % (label, above, len(ratios), aim.strip(),
                                                          len(ratios) - above, min(ratios), max(ratios)))
    return line, warning


def heading(ours="installer", floor="floor"):
    return ("| figure | %s: min / median / max | %s: min / median / max | ratio of each run's pair: "
            "min / median / max | aim | this run |" % (ours, floor))


def table(samples, rows, ours="installer", floor="floor"):
    """The lines of the table of rows (label, unit, our sample, the floor's sample, aim), then a
    warning for each figure whose aim this run cannot tell."""
    lines, warnings = [heading(ours, floor), "|---|---|---|---|---|---|"], []
    for label, unit, our_sample, floor_sample, aim in rows:
        line, warning = row(label, unit, samples[our_sample], samples[floor_sample], aim)
        lines.append(line)
        if warning:
            warnings.append("- WARNING: " + warning)
    return lines + ([""] + warnings if warnings else [])


def main(argv):
    if len(argv) not in (3, 5):
        print(__doc__, file=sys.stderr)
        return 2
    samples = {}
    with open(argv[1]) as f:
        for line in f:
            name, *values = line.split()
            samples[name] = [float(v) for v in values]
    with open(argv[2]) as f:
        rows = [figure_line.rstrip("\n").split("|") for figure_line in f]
    print("\n".join(table(samples, rows, *argv[3:])))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
