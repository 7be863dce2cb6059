#!/usr/bin/env python3
"""Seeded rounds of the automatic player in every mode against the reference game server, for a sanitizer
build: fails on any sanitizer report, a crash, a round that does not end in time, a server error, or a
result screen's report that never reached the server.

    bot_rounds.py BUILD_DIR [--per-mode 50] [--jobs 2] [--frames 15000] [--timeout 180]

BUILD_DIR holds desktop/skylarken and server/skylarken-server (build only those two). The server runs on
a free loopback port with its data and log in BUILD_DIR/bot-rounds/server; each round is one run of the
program in a fresh data directory, played by --autoplay in its mode with its seed, and ends at the result
screen. The duel course wraps, so on some courses the automatic player never dies: a round still running
after --frames frames is left with the back key, as a player would leave it, and counted apart.
"""

import argparse
import collections
import concurrent.futures
import json
import os
import re
import shutil
import subprocess
import sys
import time
import urllib.request
from pathlib import Path

MODES = ("normal", "duel", "race", "revenge")
APP_KEY = "skylarken-desktop"
# What each mode's round shows in the program's output, so a round that never reached its mode is caught.
MODE_MARKS = {
    "normal": None,
    "duel": "=========> url ",
    "race": "/quillnest/worldrace/getpkinfo.php",
    "revenge": "HOST getEnemyInfos",
}
SANITIZER_REPORT = re.compile(r"ERROR: (Address|Leak|Thread)Sanitizer|WARNING: AddressSanitizer|runtime error:|"
                              r"SUMMARY: UndefinedBehaviorSanitizer")
REPO = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "tests" / "scenarios"))
from run_scenario import Server  # noqa: E402  (the scenarios' server: free loopback port, SIGTERM at the end)


def use_sanitizer_options():
    # The server and every round inherit these.
    env = os.environ
    env.setdefault("ASAN_OPTIONS", "detect_leaks=1:abort_on_error=1:strict_string_checks=1")
    env.setdefault("UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1")
    env.setdefault("LSAN_OPTIONS", f"suppressions={REPO / '.ci' / 'lsan.supp'}")


def post(server, path):
    with urllib.request.urlopen(server.address() + path, data=b"", timeout=10) as reply:
        return reply.status


def play(mode, seed, args, server, work):
    """One round; returns (mode, seed, outcome, detail, seconds) with outcome "result", "left" or "failed"."""
    folder = work / f"{mode}-{seed}"
    outcome = play_in(folder, mode, seed, args, server)
    # Each round's data holds its own copy of the 18 MB pack: a hundred rounds would fill a small disk, so
    # only a failed round keeps its data to look at.
    if outcome[2] != "failed":
        shutil.rmtree(folder / "data", ignore_errors=True)
    return outcome


def play_in(folder, mode, seed, args, server):
    data = folder / "data"
    data.mkdir(parents=True)
    (data / "config.json").write_text(json.dumps({"game_server": server.address(), "filter_server": server.address()}))
    device = f"bot-{mode}-{seed}"
    if mode == "revenge":
        # Another player's duel won against this one, on a course the seed picks: the message to avenge.
        status = post(server, f"/quillnest/defend.php?id=rival-{seed}&enemyId={device}&game={APP_KEY}&level=1"
                             f"&name=Rival{seed}&hero={seed % 28 + 1}&tollgate={(seed - 1) % 10 + 1}&score={seed * 3}")
        if status != 200:
            return mode, seed, "failed", f"the defence record to avenge got {status}", 0.0
    script = folder / "script.txt"
    # The back key is only logged while a touch or a crossing is under way, so it is pressed until it takes;
    # once the round is left, the next press over the main menu ends the program.
    script.write_text(f"wait {args.frames}\n" + "back\nwait 7\n" * 30 + "quit\n")
    out = folder / "out.txt"
    command = [str(args.build / "desktop" / "skylarken"), "--headless", "--autoplay", "--autoplay-mode", mode,
               "--seed", str(seed), "--device-id", device, "--render-scale", "0.25", "--data-dir", str(data),
               "--shots", str(folder / "shots"), "--script", str(script)]
    start = time.monotonic()
    with open(out, "w", encoding="utf-8") as log:
        try:
            code = subprocess.run(command, stdout=log, stderr=subprocess.STDOUT,
                                  timeout=args.timeout).returncode
        except subprocess.TimeoutExpired:
            code = None
    seconds = time.monotonic() - start
    text = out.read_text(encoding="utf-8", errors="replace")
    report = SANITIZER_REPORT.search(text)
    if report:
        return mode, seed, "failed", f"sanitizer report ({report.group(0)}), see {out}", seconds
    if code is None:
        return mode, seed, "failed", f"still running after {args.timeout} s, see {out}", seconds
    if code != 0:
        return mode, seed, "failed", f"exit status {code}, see {out}", seconds
    mark = MODE_MARKS[mode]
    if mark and mark not in text:
        return mode, seed, "failed", f"never played a {mode} round (no {mark.strip()!r}), see {out}", seconds
    score = re.search(r"^SCORE (-?\d+)$", text, re.M)
    if score:
        return mode, seed, "result", score.group(1), seconds
    if "LOG ----====inGame==" in text:
        return mode, seed, "left", f"alive after {args.frames} frames", seconds
    return mode, seed, "failed", f"no result screen and no round to leave after {args.frames} frames, see {out}", seconds


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", type=Path)
    parser.add_argument("--per-mode", type=int, default=50, help="rounds per mode, seeds 1 to N (default 50)")
    parser.add_argument("--jobs", type=int, default=2, help="rounds at a time (default 2)")
    parser.add_argument("--frames", type=int, default=15000, help="frames before a round is left (default 15000)")
    parser.add_argument("--timeout", type=float, default=180, help="seconds a round may take (default 180)")
    args = parser.parse_args()

    work = args.build / "bot-rounds"
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    use_sanitizer_options()
    began = time.monotonic()
    server_log = work / "server" / "server.log"
    server_log.parent.mkdir()
    server = Server(args.build / "server" / "skylarken-server", [], work / "server" / "data")
    problem = server.start()
    if problem:
        print(f"bot rounds: {problem}; see {server_log}")
        return 1
    print(f"bot rounds: {args.per_mode} per mode, {args.jobs} at a time, server at {server.address()}", flush=True)

    # Mode by mode, so rounds of the same mode run side by side: two world races meet each other.
    rounds = [(mode, seed) for mode in MODES for seed in range(1, args.per_mode + 1)]
    outcomes = []
    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            for outcome in pool.map(lambda r: play(*r, args, server, work), rounds):
                outcomes.append(outcome)
                mode, seed, kind, detail, _ = outcome
                if kind == "failed":
                    print(f"round {mode} seed {seed} FAILED: {detail}", flush=True)
    finally:
        server_problem = server.stop()

    failures = [o for o in outcomes if o[2] == "failed"]
    results = collections.Counter(o[0] for o in outcomes if o[2] == "result")
    left_races = sum(1 for o in outcomes if o[0] == "race" and o[2] == "left")
    logged = server_log.read_text(encoding="utf-8", errors="replace")
    requests = collections.Counter(" ".join(line.split()[:3]) for line in logged.splitlines()
                                   if re.match(r"^(GET|POST) \S+ \d{3} \d+$", line))
    server_errors = [line for line in requests if line.rsplit(" ", 1)[1].startswith("5")]
    # Every result screen's reports reached the server: a duel's score news and defence record, a race's
    # result (also sent for a race left with the back key), a revenge's score news and revenge record, plus
    # the defence record each revenge round starts from.
    expected = {
        "POST /quillnest/setusernews.php 200": results["duel"] + results["revenge"],
        "POST /quillnest/defend.php 200": results["duel"] + args.per_mode,
        "POST /quillnest/worldrace/setpkinfo.php 200": results["race"] + left_races,
        "POST /quillnest/enemy.php 200": results["revenge"],
    }
    lost = [f"{line}: {requests[line]} of {count}" for line, count in expected.items() if requests[line] != count]
    for mode in MODES:
        mine = [o for o in outcomes if o[0] == mode]
        scores = [int(o[3]) for o in mine if o[2] == "result"]
        left = sum(1 for o in mine if o[2] == "left")
        failed = sum(1 for o in mine if o[2] == "failed")
        mean = f"{sum(scores) / len(scores):.1f}" if scores else "-"
        slowest = max((o[4] for o in mine), default=0.0)
        print(f"  {mode:8} {len(scores):3} to the result screen (mean score {mean}), {left} left alive, "
              f"{failed} failed, {sum(o[4] for o in mine):6.1f} s in all, slowest {slowest:.1f} s")
    print("  server: " + ", ".join(f"{line} x{count}" for line, count in sorted(requests.items())))
    ok = True
    if SANITIZER_REPORT.search(logged):
        print(f"the server's log holds a sanitizer report: see {server_log}")
        ok = False
    if server_problem:
        print(f"{server_problem}: see {server_log}")
        ok = False
    if server_errors:
        print(f"the server answered with errors: {', '.join(server_errors)}; see {server_log}")
        ok = False
    # A failed round may or may not have sent its reports, so the sums hold only when none failed.
    if lost and not failures:
        print(f"reports missing or doubled at the server: {'; '.join(lost)}")
        ok = False
    if failures:
        print(f"{len(failures)} of {len(outcomes)} rounds failed")
        ok = False
    print(f"bot rounds took {time.monotonic() - began:.0f} s: {'ok' if ok else 'FAILED'}")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
