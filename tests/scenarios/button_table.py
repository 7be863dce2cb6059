#!/usr/bin/env python3
"""Taps every button of every screen the main menu leads to, at its centre and near each of its four
corners, and checks what the press did in the output taken right after it.

The table (buttons.table beside this file) lists, per screen, the driver lines that reach it from a fresh
start, the menu that holds its buttons and one row per button: its tag and the rules its effect must meet.
Each tap runs in a program of its own, fed through standard input: the program first dumps the screen,
the button's box is read from that dump, then the tap, a short wait, a dump, the app state and the
settings follow. A visible button of the menu without a row fails, so a new button cannot go untested.

Rules of a row, separated by ';':
    shows NODE        a visible node of that class (or path, as the menu's) is in the dump after the press
    hides NODE        no such node is in it, or it is hidden
    text TEXT         a label shows TEXT
    host LINE         the line "HOST LINE" was printed after the tap
    state TEXT        the STATE line holds TEXT
    setting TEXT      the SETTINGS line holds TEXT
    quits             the program ends by itself (after the tap, nothing more is read), exit status 0

usage: button_table.py PROGRAM TABLE WORK_DIR ASSETS_DIR
"""
import concurrent.futures
import json
import os
import pathlib
import shutil
import subprocess
import sys

DEVICE_ID = "scenario-device-0001"
# Taps near a corner stay this far inside the button's box.
CORNER_INSET = 6.0
SETTLE_FRAMES = 40


class Screen:
    def __init__(self, name):
        self.name = name
        self.open = []
        self.menu = None
        self.rows = {}  # tag -> (label, rules)

# A cross-built program runs through its emulator (qemu-user), as the other scenarios do.
EMULATOR = os.environ.get("SKYLARKEN_EMULATOR", "").split()


def read_table(path):
    screens = []
    for number, raw in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        line = raw.strip()
        if not line or line.startswith("#"):
            continue
        word, _, rest = line.partition(" ")
        rest = rest.strip()
        if word == "screen":
            screens.append(Screen(rest))
        elif word == "open":
            screens[-1].open.append(rest)
        elif word == "menu":
            screens[-1].menu = rest
        elif word == "button":
            head, _, body = rest.partition(":")
            tag, _, label = head.strip().partition(" ")
            screens[-1].rows[int(tag)] = (label.strip(), [r.strip() for r in body.split(";") if r.strip()])
        else:
            raise SystemExit(f"{path}:{number}: unknown line {line!r}")
    return screens


def find(node, selector):
    """The first node matching a path like "MainLayer>Menu#1010" (each step a descendant)."""
    steps = selector.split(">")
    cls, _, tag = steps[0].partition("#")

    def matches(n):
        return (not cls or n["class"] == cls) and (not tag or n["tag"] == int(tag))

    stack = [node]
    while stack:
        n = stack.pop(0)
        if matches(n):
            if len(steps) == 1:
                return n
            found = find_below(n, ">".join(steps[1:]))
            if found:
                return found
        stack.extend(n["children"])
    return None


def find_below(node, selector):
    for child in node["children"]:
        found = find(child, selector)
        if found:
            return found
    return None


def shown(node, selector):
    found = find(node, selector)
    return found is not None and found["visible"]


def has_text(node, text):
    return node.get("text") == text or any(has_text(c, text) for c in node["children"])


def points(box):
    left, bottom, right, top = box
    i = CORNER_INSET
    return [("centre", (left + right) / 2, (bottom + top) / 2), ("lower left", left + i, bottom + i),
            ("lower right", right - i, bottom + i), ("upper left", left + i, top - i),
            ("upper right", right - i, top - i)]


def last(lines, prefix):
    found = [line[len(prefix):] for line in lines if line.startswith(prefix)]
    return found[-1] if found else None


def play(program, assets, work, screen, tag, corner):
    """One program: reach the screen, dump, tap the button's point, dump again. Returns failures."""
    label, rules = screen.rows.get(tag, (str(tag), []))
    what = f"{screen.name} / {label} ({tag}) at {corner}"
    data = work / f"{screen.name}-{tag}-{corner.replace(' ', '-')}"
    shutil.rmtree(data, ignore_errors=True)
    data.mkdir(parents=True)
    process = subprocess.Popen(
        EMULATOR + [str(program), "--headless", "--seed", "1", "--data-dir", str(data), "--assets", str(assets), "--lang",
         "en", "--device-id", DEVICE_ID, "--script", "-"],
        stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, encoding="utf-8",
        errors="replace")
    failures = []
    try:
        process.stdin.write("\n".join(screen.open + ["dump"]) + "\n")
        process.stdin.flush()
        before = None
        for line in process.stdout:
            if line.startswith("DUMP "):
                before = json.loads(line[5:])
                break
        if before is None:
            return [f"{what}: the program ended before its first dump"]
        menu = find(before, screen.menu)
        if menu is None:
            return [f"{what}: no {screen.menu} on the screen"]
        buttons = {c["tag"]: c for c in menu["children"] if c["class"].startswith("MenuItem") and c["visible"]}
        if corner == "centre" and tag == min(screen.rows):
            for unlisted in sorted(set(buttons) - set(screen.rows)):
                failures.append(f"{screen.name}: button {unlisted} has no row in the table")
        button = buttons.get(tag)
        if button is None:
            return failures + [f"{what}: no such button on the screen"]
        x, y = next((px, py) for name, px, py in points(button["box"]) if name == corner)
        quits = "quits" in rules
        tail = ["tap %.1f %.1f" % (x, y), f"wait {SETTLE_FRAMES}", "dump", "state", "settings", "quit"]
        try:
            process.stdin.write("\n".join(tail) + "\n")
            process.stdin.close()
        except BrokenPipeError:
            pass  # it ended on the tap
        lines = [line.rstrip("\n") for line in process.stdout]
        status = process.wait(timeout=60)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    after_text = last(lines, "DUMP ")
    if status != 0:
        failures.append(f"{what}: exit status {status}")
    if quits:
        if after_text is not None:
            failures.append(f"{what}: the program went on after the press")
        return failures
    if after_text is None:
        return failures + [f"{what}: no dump after the press"]
    after = json.loads(after_text)
    state = last(lines, "STATE ") or ""
    settings = last(lines, "SETTINGS ") or ""
    for rule in rules:
        kind, _, arg = rule.partition(" ")
        ok = {
            "shows": lambda: shown(after, arg),
            "hides": lambda: not shown(after, arg),
            "text": lambda: has_text(after, arg),
            "host": lambda: ("HOST " + arg) in lines,
            "state": lambda: arg in state,
            "setting": lambda: arg in settings,
        }.get(kind)
        if ok is None:
            failures.append(f"{what}: unknown rule {rule!r}")
        elif not ok():
            failures.append(f"{what}: expected {rule!r}")
    return failures


def main():
    program, table, work, assets = (pathlib.Path(a) for a in sys.argv[1:5])
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    screens = read_table(table)
    jobs = [(screen, tag, corner) for screen in screens for tag in sorted(screen.rows)
            for corner, _, _ in points([0, 0, 0, 0])]
    workers = max(1, min(4, os.cpu_count() or 1))
    failed = 0
    with concurrent.futures.ThreadPoolExecutor(workers) as pool:
        results = pool.map(lambda job: (job, play(program, assets, work, *job)), jobs)
        for (screen, tag, corner), failures in results:
            label = screen.rows[tag][0]
            if failures:
                failed += 1
                for failure in failures:
                    print(f"FAIL {failure}")
            else:
                print(f"ok {screen.name} / {label} ({tag}) at {corner}")
    print(f"{len(jobs) - failed} of {len(jobs)} taps answered as the table says")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
