"""Where a program's time goes, step by step, from the timing marks its breakdown build notes.

    python3 breakdown.py TITLE MARKS_FILE FIRST_STEP LAST_STEP

MARKS_FILE holds the lines "STEP<TAB>MICROSECONDS SINCE THE PROCESS WAS CREATED" of several
runs, each beginning with "program entered" (platform/timing_marks.h). Prints a table of the steps from
FIRST_STEP to the first LAST_STEP after it: how long each took since the mark before it (for
"program entered", since the process was created), as minimum, median and maximum over the runs,
and the whole span. A run that lacks either mark is left out.
"""

import statistics
import sys


def runs_of(lines):
    """The marks of each run as (step, microseconds) pairs, in order."""
    runs = []
    for line in lines:
        step, _, micros = line.rstrip("\n").rpartition("\t")
        if not step:
            continue
        if step == "program entered":
            runs.append([])
        if runs:
            runs[-1].append((step, float(micros)))
    return runs


def durations(run, first, last):
    """Each step's time in ms since the mark before it, after FIRST up to LAST; from "program
    entered" on, that mark's own time since the process was created comes first. None where a run
    lacks either mark."""
    steps = [step for step, _ in run]
    if first not in steps:
        return None
    begin = steps.index(first)
    if last not in steps[begin:]:
        return None
    end = steps.index(last, begin)
    result = []
    if first == "program entered":
        result.append(("process created → program entered", run[begin][1] / 1000))
    for index in range(begin + 1, end + 1):
        result.append((f"… {run[index][0]}", (run[index][1] - run[index - 1][1]) / 1000))
    return result


def spread(values):
    return f"{min(values):.1f} / {statistics.median(values):.1f} / {max(values):.1f}"


def table(title, runs, first, last):
    measured = [d for d in (durations(run, first, last) for run in runs) if d is not None]
    if not measured:
        return f"{title}: no run reached {first!r} and {last!r}\n"
    steps = [step for step, _ in measured[0]]
    # A run whose steps differ from the first run's (a mark missing) would mix up the rows.
    measured = [d for d in measured if [step for step, _ in d] == steps]
    out = [f"{title}, {len(measured)} runs: ms since the mark before, min / median / max", "",
           "| step | ms |", "|---|---|"]
    for index, step in enumerate(steps):
        out.append(f"| {step} | {spread([d[index][1] for d in measured])} |")
    start = "process created" if first == "program entered" else first
    out.append(f"| {start} to {last}, whole | {spread([sum(ms for _, ms in d) for d in measured])} |")
    return "\n".join(out) + "\n"


def main(argv):
    if len(argv) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    title, path, first, last = argv[1:]
    with open(path, encoding="utf-8") as marks:
        print(table(title, runs_of(marks), first, last))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
