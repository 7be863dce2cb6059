#!/usr/bin/env python3
"""Every compile of the build keeps floating point exact: contraction off and no fast-math last on its line.

Usage: float_flags.py BUILD_DIR (the folder holding compile_commands.json)."""
import json
import pathlib
import shlex
import sys

# The flag that comes last wins; each of these turns contraction or fast-math back on.
UNSAFE = ("-ffast-math", "-Ofast", "-funsafe-math-optimizations", "-ffp-contract=fast", "-ffp-contract=on")


def faults(arguments):
    contract = [a for a in arguments if a.startswith("-ffp-contract=")]
    if not contract or contract[-1] != "-ffp-contract=off":
        yield "contraction is not off (%s)" % (contract[-1] if contract else "no -ffp-contract")
    if "-fno-fast-math" not in arguments:
        yield "no -fno-fast-math"
        return
    last_safe = len(arguments) - 1 - arguments[::-1].index("-fno-fast-math")
    for index, argument in enumerate(arguments):
        if argument in UNSAFE and index > last_safe:
            yield "%s after -fno-fast-math" % argument


def main():
    commands = json.loads((pathlib.Path(sys.argv[1]) / "compile_commands.json").read_text())
    if not commands:
        print("FAIL: no compile commands")
        return 1
    bad = 0
    for entry in commands:
        arguments = entry.get("arguments") or shlex.split(entry["command"])
        for fault in faults(arguments):
            bad += 1
            if bad <= 20:
                print("FAIL: %s: %s" % (entry["file"], fault))
    print("%d compiles checked, %d faults" % (len(commands), bad))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
