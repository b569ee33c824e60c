#!/usr/bin/python3
"""junit.py [--what WHAT] REPORT... | junit.py --ctest PRESET [CTEST-OPTION...] | junit.py --stage
NAME [CTEST-OPTION...]: sums up JUnit
reports (ctest's, node's junit reporter): one line "WHAT: N passed, N failed, N skipped", then each
failed test's name and the start of its message. Exit status 0 only when every report is there,
names at least one test and none failed. A test that never ran (a missing fixture, a suite
cancelled when its browser would not start) counts as failed. With --ctest, it first runs that
test preset, its output to a log shown only for the failed tests, and sums up the report the preset
writes (build/PRESET/ctest-junit.xml). With --stage, the same for the stage's checks in tests/stages
(configured into build/stages; the report is build/stages/NAME-junit.xml).

The test runner and the stage scripts take their counts from here, never from a tool's text."""
import argparse
import json
import os
import subprocess
import sys
import xml.etree.ElementTree as ET

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# What ctest reports as skipped and was a skip the test asked for; anything else it did not run
# (a fixture that failed, a file missing) is a failure.
CTEST_SKIPS = ("SKIP_REGULAR_EXPRESSION_MATCHED", "SKIP_RETURN_CODE", "Disabled")


def cases(report):
    """(name, outcome, message) of each test case in REPORT; outcome is passed, failed or skipped."""
    for case in ET.parse(report).getroot().iter("testcase"):
        name = case.get("name", "?")
        if case.get("classname") not in (None, "", "test") and case.get("classname") not in name:
            name = f"{case.get('classname')} {name}"
        failure = next((c for c in case if c.tag in ("failure", "error")), None)
        skipped = case.find("skipped")
        if failure is not None:
            text = failure.get("message") or failure.text or ""
            yield name, "failed", text
        elif case.get("status") == "disabled":  # ctest's, for a test marked DISABLED
            yield name, "skipped", "disabled"
        elif skipped is not None:
            # ctest marks a test it did not run (a missing fixture, a disabled test) as skipped with
            # a message; node marks a cancelled one so too, and says "cancelled".
            text = (skipped.get("message") or skipped.text or "")
            asked = skipped.get("type") in ("skipped", "todo") or text.startswith(CTEST_SKIPS)
            yield name, ("skipped" if asked else "failed"), text
        else:
            yield name, "passed", ""


def summarise(reports, what="tests"):
    """Prints the sum of REPORTS and returns True when they hold tests and none failed."""
    counts = {"passed": 0, "failed": 0, "skipped": 0}
    failures = []
    missing = []
    for report in reports:
        try:
            for name, outcome, text in cases(report):
                counts[outcome] += 1
                if outcome == "failed":
                    failures.append((name, text))
        except (OSError, ET.ParseError) as error:
            missing.append(f"{report}: {error}")
    print(f"{what}: {counts['passed']} passed, {counts['failed']} failed, {counts['skipped']} skipped", flush=True)
    for name, text in failures[:40]:
        first = " ".join(text.strip().splitlines()[:3])[:300]
        print(f"  FAIL: {name}" + (f": {first}" if first else ""), file=sys.stderr)
    for line in missing:
        print(f"  FAIL: no report: {line}", file=sys.stderr)
    sys.stderr.flush()
    return not missing and not failures and counts["passed"] + counts["skipped"] > 0


def ctest(preset, options=(), env=None, project=ROOT):
    """Runs the test preset of PROJECT (the game's, or a folder with a CMakePresets.json of its
    own, such as tests/stages) on every core (or CTEST_PARALLEL_LEVEL) and sums up the JUnit
    report the preset names; on a failure, shows ctest's output but for the lines of the tests
    that passed."""
    env = dict(os.environ if env is None else env)
    jobs = env.get("CTEST_PARALLEL_LEVEL") or str(len(os.sched_getaffinity(0)))
    report = junit_file(project, preset)
    log = report[:-len("-junit.xml")] + ".log"  # build/PRESET/ctest.log, build/stages/NAME.log
    os.makedirs(os.path.dirname(report), exist_ok=True)
    if os.path.exists(report):
        os.remove(report)
    sys.stdout.flush()
    with open(log, "wb") as out:
        status = subprocess.call(["ctest", "--preset", preset, "-j", jobs, *options], cwd=project, env=env,
                                 stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT)
    ok = summarise([report], f"the {preset} tests") and status == 0
    if not ok:
        with open(log, "rb") as done:
            for line in done.read().decode("utf-8", "replace").splitlines():
                if " Passed " not in line and not line.lstrip().startswith("Start "):
                    print("  | " + line)
        print(f"  (all of it in {log})", flush=True)
    return ok


STAGES = os.path.join(ROOT, "tests", "stages")


def stage(name, options=(), env=None):
    """Configures the stages' checks (tests/stages) and runs the tests labelled NAME with the test
    preset of that name."""
    sys.stdout.flush()
    configured = subprocess.call(["cmake", "--preset", "stages"], cwd=STAGES, env=env, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.DEVNULL) == 0
    if not configured:
        print(f"FAIL: the stages' checks did not configure (cmake --preset stages in {STAGES})", file=sys.stderr, flush=True)
        return False
    return ctest(name, options, env, project=STAGES)


def junit_file(project, preset):
    """Where PROJECT's test preset PRESET writes its JUnit report, as its CMakePresets.json says."""
    with open(os.path.join(project, "CMakePresets.json"), encoding="utf-8") as presets:
        tests = {p["name"]: p for p in json.load(presets).get("testPresets", [])}
    entry = tests[preset]
    while "outputJUnitFile" not in entry.get("output", {}) and entry.get("inherits"):
        parent = entry["inherits"]
        entry = tests[parent if isinstance(parent, str) else parent[0]]
    path = entry["output"]["outputJUnitFile"]
    return os.path.normpath(path.replace("${sourceDir}", project).replace("${presetName}", preset))


def main():
    if sys.argv[1:2] == ["--ctest"] and len(sys.argv) > 2:
        return 0 if ctest(sys.argv[2], sys.argv[3:]) else 1
    if sys.argv[1:2] == ["--stage"] and len(sys.argv) > 2:
        return 0 if stage(sys.argv[2], sys.argv[3:]) else 1
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--what", default="tests")
    parser.add_argument("reports", nargs="+")
    args = parser.parse_args()
    return 0 if summarise(args.reports, args.what) else 1


if __name__ == "__main__":
    sys.exit(main())
