#!/usr/bin/env python3
"""Runs one driver scenario: a folder of scripts run1.txt, run2.txt, ... played in order by the desktop
program in headless mode, all in one fresh data directory (so later runs see what earlier ones stored).
After each runN.txt, runN.expect (if present) is checked against the output, one rule per line:
    a line            must appear as a whole line of the output
    contains: TEXT    some output line contains TEXT
    absent: TEXT      no output line contains TEXT
Blank lines and lines starting with '#' are skipped.

usage: run_scenario.py PROGRAM SCENARIO_DIR WORK_DIR ASSETS_DIR
"""
import pathlib
import shutil
import subprocess
import sys

DEVICE_ID = "scenario-device-0001"


def check(expect_file, lines):
    failures = []
    for rule in expect_file.read_text(encoding="utf-8").splitlines():
        if not rule.strip() or rule.startswith("#"):
            continue
        if rule.startswith("contains: "):
            text = rule[len("contains: "):]
            if not any(text in line for line in lines):
                failures.append(f"no line contains {text!r}")
        elif rule.startswith("absent: "):
            text = rule[len("absent: "):]
            hits = [line for line in lines if text in line]
            if hits:
                failures.append(f"unexpected {text!r} in {hits[0]!r}")
        elif rule not in lines:
            failures.append(f"missing line {rule!r}")
    return failures


def main():
    program, scenario, work, assets = (pathlib.Path(a) for a in sys.argv[1:5])
    shutil.rmtree(work, ignore_errors=True)
    data = work / "data"
    data.mkdir(parents=True)
    runs = sorted(scenario.glob("run*.txt"), key=lambda p: int(p.stem[3:]))
    if not runs:
        print(f"no run*.txt in {scenario}")
        return 1
    failed = False
    for script in runs:
        result = subprocess.run(
            [str(program), "--headless", "--seed", "1", "--data-dir", str(data), "--assets", str(assets),
             "--lang", "en", "--device-id", DEVICE_ID, "--script", str(script)],
            capture_output=True, text=True, encoding="utf-8", errors="replace", timeout=120)
        lines = result.stdout.splitlines()
        print(f"== {script.name}: exit {result.returncode}")
        print(result.stdout, end="")
        print(result.stderr, end="", file=sys.stderr)
        if result.returncode != 0:
            print(f"FAIL {script.name}: exit status {result.returncode}")
            failed = True
        expect = script.with_suffix(".expect")
        if expect.exists():
            for failure in check(expect, lines):
                print(f"FAIL {script.name}: {failure}")
                failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
