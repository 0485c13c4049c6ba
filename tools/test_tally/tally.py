"""Counts the test cases of each test layer from CTest's JUnit reports, prints one line per layer,
"LAYER: N passed, M failed", and the total, and keeps each layer's output in LOG_DIR/LAYER.log.

usage: tally.py LOG_DIR JUNIT_XML...

A CTest test is named after its layer ("ui") or, one test case each, "LAYER/CASE". Most layers
are one CTest test that runs many cases and reports their count in its output: GoogleTest's
summary (of each run), Python unittest's, or the layer's own closing line "LAYER: N passed, M failed"; a test
whose output has none of these counts as one case. A test that CTest saw fail (its exit code, a
time-out, a crash) counts at least one failure, whatever its output claimed.
Exits 1 when anything failed or a report is missing.
"""
import os
import re
import sys
import xml.etree.ElementTree as ElementTree

GTEST_PASSED = re.compile(r"^\[  PASSED  \] (\d+) tests?\.", re.M)
GTEST_FAILED = re.compile(r"^\[  FAILED  \] (\d+) tests?, listed below", re.M)
UNITTEST_RAN = re.compile(r"^Ran (\d+) tests? in ", re.M)
UNITTEST_OUTCOME = re.compile(r"^(?:OK|FAILED)(?: \((.*)\))?$", re.M)


def last(pattern, output):
    found = pattern.findall(output)
    return found[-1] if found else None


def layer_line_counts(layer, output):
    found = re.findall(r"^%s: (\d+) passed, (\d+) failed$" % re.escape(layer), output, re.M)
    return (int(found[-1][0]), int(found[-1][1])) if found else None


def gtest_counts(output):
    # Each run of a GoogleTest program closes with one summary; a layer that runs its program twice
    # (the ui layer's drawn texts again with a face missing) counts both runs.
    passed, failed = GTEST_PASSED.findall(output), GTEST_FAILED.findall(output)
    if not passed and not failed:
        return None
    return sum(map(int, passed)), sum(map(int, failed))


def unittest_counts(output):
    ran, outcome = last(UNITTEST_RAN, output), last(UNITTEST_OUTCOME, output)
    if ran is None or outcome is None:
        return None
    # "FAILED (failures=1, errors=2, skipped=3)": skipped cases neither pass nor fail, as in
    # GoogleTest's summary.
    numbers = {key: int(value) for key, value in re.findall(r"(\w+)=(\d+)", outcome)}
    failed = numbers.get("failures", 0) + numbers.get("errors", 0) + numbers.get("unexpected successes", 0)
    return int(ran) - failed - numbers.get("skipped", 0) - numbers.get("expected failures", 0), failed


def case_counts(layer, output, test_passed):
    """(passed, failed) of one CTest test's cases."""
    counts = (layer_line_counts(layer, output) or gtest_counts(output) or unittest_counts(output)
              or ((1, 0) if test_passed else (0, 1)))
    passed, failed = counts
    if not test_passed and failed == 0:
        failed = 1
    return passed, failed


def layer_of(test_name):
    return test_name.split("/", 1)[0]


def read_report(path):
    """(layer, passed test?, output) of each test case in one CTest JUnit report."""
    for case in ElementTree.parse(path).getroot().iter("testcase"):
        passed = case.get("status") == "run" and case.find("failure") is None
        out = case.find("system-out")
        yield layer_of(case.get("name")), passed, (out.text or "") if out is not None else ""


def tally(tests):
    """Per layer, in the order first run, [passed, failed, outputs]."""
    layers = {}
    for layer, test_passed, output in tests:
        entry = layers.setdefault(layer, [0, 0, []])
        passed, failed = case_counts(layer, output, test_passed)
        entry[0] += passed
        entry[1] += failed
        entry[2].append(output)
    return layers


def main(log_dir, reports):
    missing = [path for path in reports if not os.path.isfile(path)]
    for path in missing:
        print("no test report: %s" % path)
    tests = [test for path in reports if path not in missing for test in read_report(path)]
    layers = tally(tests)
    for layer, (passed, failed, outputs) in layers.items():
        with open(os.path.join(log_dir, layer + ".log"), "w", encoding="utf-8") as log:
            log.write("".join(outputs))
        print("%s: %d passed, %d failed" % (layer, passed, failed))
    total_passed = sum(entry[0] for entry in layers.values())
    total_failed = sum(entry[1] for entry in layers.values()) + len(missing)
    print("total: %d passed, %d failed" % (total_passed, total_failed))
    return 1 if total_failed else 0


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2:]))
