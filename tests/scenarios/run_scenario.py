#!/usr/bin/env python3
"""Runs one driver scenario: a folder of scripts run1.txt, run2.txt, ... played in order by the desktop
program in headless mode, all in one fresh data directory (so later runs see what earlier ones stored).
After each runN.txt, runN.expect (if present) is checked against the output, one rule per line:
    a line            must appear as a whole line of the output
    contains: TEXT    some output line contains TEXT
    absent: TEXT      no output line contains TEXT
    count N: TEXT     exactly N output lines contain TEXT
    in order: A >> B  a line contains A and a later one B (any number of texts)
    server: RULE      RULE holds for the lines the server logged while this run played (server scenarios)
Blank lines and lines starting with '#' are skipped.

A scenario folder holding a file "server" plays against the game server (SERVER_PROGRAM): it is started
before the first run with "--listen 127.0.0.1:0 --data-dir WORK/server" plus the flags written in that file,
WORK/data/config.json points the game and name-filter addresses at it, and it is stopped with SIGTERM after
the last run (it must exit 0). A file runN.server holding "stop" or "start" stops or restarts it (same port,
same data) before runN.txt. "${SERVER_PORT}" in a runN.txt stands for the server's port.

Two programs at once: a runN.b.txt is played at the same time as runN.txt by a second program, the device
"scenario-device-0002" with a data directory of its own (WORK/data-b, the same server addresses), its output
checked against runN.b.expect.

Within a script, lines for the runner itself act between two commands while the program waits for its
next one (such a script is fed to the program line by line on its standard input, and the runner waits
for a "mark" command's line before it acts):
    server stop / server start   stops or restarts the server (same port, same data)
    until TEXT                   runs frames (30 at a time, at most 120 s of them) until an output line
                                 written meanwhile contains TEXT
    until server: TEXT           the same until a line the server logged meanwhile contains TEXT

usage: run_scenario.py PROGRAM SCENARIO_DIR WORK_DIR ASSETS_DIR [SERVER_PROGRAM]
"""
import json
import os
import pathlib
import re
import shlex
import shutil
import signal
import subprocess
import sys
import threading
import time
import urllib.request

DEVICE_ID = "scenario-device-0001"
DEVICE_ID_B = "scenario-device-0002"
# A cross-built program runs under the emulator named here (qemu-aarch64 for arm64).
EMULATOR = os.environ.get("SKYLARKEN_EMULATOR", "").split()


def check(expect_file, lines, server_lines=None):
    failures = []
    for rule in expect_file.read_text(encoding="utf-8").splitlines():
        if not rule.strip() or rule.startswith("#"):
            continue
        if rule.startswith("server: "):
            if server_lines is None:
                failures.append(f"{rule!r} needs a server scenario")
            else:
                failures += [f"server log: {f}" for f in check_rule(rule[len("server: "):], server_lines)]
        else:
            failures += check_rule(rule, lines)
    return failures


def check_rule(rule, lines):
    if rule.startswith("contains: "):
        text = rule[len("contains: "):]
        if not any(text in line for line in lines):
            return [f"no line contains {text!r}"]
    elif rule.startswith("absent: "):
        text = rule[len("absent: "):]
        hits = [line for line in lines if text in line]
        if hits:
            return [f"unexpected {text!r} in {hits[0]!r}"]
    elif rule.startswith("in order: "):
        start = 0
        for text in rule[len("in order: "):].split(" >> "):
            found = next((i for i in range(start, len(lines)) if text in lines[i]), None)
            if found is None:
                return [f"no line contains {text!r} after the earlier texts of {rule!r}"]
            start = found + 1
    elif rule.startswith("count ") and ": " in rule:
        number, text = rule[len("count "):].split(": ", 1)
        hits = sum(1 for line in lines if text in line)
        if not number.isdigit() or hits != int(number):
            return [f"{hits} lines contain {text!r}, not {number}"]
    elif rule not in lines:
        return [f"missing line {rule!r}"]
    return []


class Server:
    """The game server of one scenario: started on a free loopback port, restarted on the same one."""

    def __init__(self, program, flags, folder):
        self.program = program
        self.flags = flags
        self.folder = folder
        self.log = open(folder.parent / "server.log", "a", encoding="utf-8")
        self.process = None
        self.port = 0

    def start(self):
        if self.process:
            return "the server is already running"
        self.process = subprocess.Popen(
            [str(self.program), "--listen", f"127.0.0.1:{self.port}", "--data-dir", str(self.folder)] + self.flags,
            stdout=subprocess.PIPE, stderr=self.log, text=True)
        line = self.process.stdout.readline().strip()
        if not line.startswith("LISTENING 127.0.0.1:"):
            self.process.kill()
            self.process.wait()
            self.process = None
            return f"the server did not start: {line!r}"
        self.port = int(line.rsplit(":", 1)[1])
        # It answers before any run begins.
        with urllib.request.urlopen(f"{self.address()}/service/filtername.php?name=x", data=b"", timeout=10) as r:
            if r.status != 200:
                return f"the server answers {r.status}"
        return None

    def stop(self):
        if not self.process:
            return "the server is not running"
        self.process.send_signal(signal.SIGTERM)
        try:
            code = self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            code = "none (killed after 30 s)"
        self.process = None
        return None if code == 0 else f"the server exited with {code}"

    def address(self):
        return f"http://127.0.0.1:{self.port}"

    def log_size(self):
        """The log's size once the server has written the line of its last request (it logs a request after
        answering it, so the line may trail the answer)."""
        path = self.folder.parent / "server.log"
        size = path.stat().st_size
        for _ in range(20):
            time.sleep(0.05)
            if path.stat().st_size == size:
                break
            size = path.stat().st_size
        return size

    def log_since(self, offset):
        self.log_size()
        return self.read_since(offset)

    def read_since(self, offset):
        """The lines logged after offset so far, without waiting for a trailing one."""
        with open(self.folder.parent / "server.log", encoding="utf-8", errors="replace") as log:
            log.seek(offset)
            return log.read().splitlines()


def main():
    program, scenario, work, assets = (pathlib.Path(a) for a in sys.argv[1:5])
    server_program = pathlib.Path(sys.argv[5]) if len(sys.argv) > 5 and sys.argv[5] else None
    shutil.rmtree(work, ignore_errors=True)
    data = work / "data"
    data.mkdir(parents=True)
    (work / "data-b").mkdir()
    runs = sorted((p for p in scenario.glob("run*.txt") if re.fullmatch(r"run\d+\.txt", p.name)),
                  key=lambda p: int(p.stem[3:]))
    if not runs:
        print(f"no run*.txt in {scenario}")
        return 1
    server = None
    if (scenario / "server").exists():
        if not server_program:
            print("FAIL the scenario needs the server program")
            return 1
        server = Server(server_program, shlex.split((scenario / "server").read_text(encoding="utf-8"),
                                                    comments=True), work / "server")
        failure = server.start()
        if failure:
            print(f"FAIL {failure}")
            return 1
        for folder in (data, work / "data-b"):
            (folder / "config.json").write_text(
                json.dumps({"game_server": server.address(), "filter_server": server.address()}),
                encoding="utf-8")
    try:
        failed = play(program, scenario, work, assets, data, runs, server)
    finally:
        if server and server.process:
            failure = server.stop()
            if failure:
                print(f"FAIL {failure}")
                failed = True
    if server:
        print("== server log")
        print((work / "server.log").read_text(encoding="utf-8", errors="replace"), end="")
    return 1 if failed else 0


def prepared(script, work, server):
    """The script as it is played: with the server's port written in where it asks for it."""
    text = script.read_text(encoding="utf-8")
    if not server or "${SERVER_PORT}" not in text:
        return script
    played = work / script.name
    played.write_text(text.replace("${SERVER_PORT}", str(server.port)), encoding="utf-8")
    return played


RUNNER_LINE = re.compile(r"(server (?:stop|start)|until .+)")
UNTIL_FRAMES = 30
UNTIL_STEPS = 240


def runner_lines(script):
    return any(RUNNER_LINE.fullmatch(line.strip()) for line in script.read_text(encoding="utf-8").splitlines())


class Feeder(threading.Thread):
    """Feeds a script with lines for the runner to its program, acting on those lines in between."""

    def __init__(self, script, process, out_path, server):
        super().__init__(daemon=True)
        self.lines = script.read_text(encoding="utf-8").splitlines()
        self.process = process
        self.out_path = out_path
        self.server = server
        self.marks = 0
        self.failures = []

    def run(self):
        try:
            for line in self.lines:
                if not RUNNER_LINE.fullmatch(line.strip()):
                    self.send(line)
                    continue
                offset = self.synced()
                if offset is None:
                    return
                action = line.strip()
                if action.startswith("until "):
                    if not self.until(action[len("until "):], offset):
                        return
                elif not self.server:
                    self.failures.append(f"{action!r} needs a server scenario")
                    return
                else:
                    failure = self.server.stop() if action == "server stop" else self.server.start()
                    if failure:
                        self.failures.append(f"{action}: {failure}")
                        return
        except BrokenPipeError:
            self.failures.append("the program stopped reading its script")
        finally:
            try:
                self.process.stdin.close()
            except BrokenPipeError:
                pass

    def send(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def synced(self):
        """The output's size once the program has run every line sent so far; None if it never does."""
        self.marks += 1
        self.send(f"mark runner {self.marks}")
        mark = f"MARK runner {self.marks}"
        deadline = time.monotonic() + 120
        while time.monotonic() < deadline and self.process.poll() is None:
            text = self.out_path.read_text(encoding="utf-8", errors="replace")
            end = text.find(mark + "\n")
            if end >= 0:
                return end + len(mark) + 1
            time.sleep(0.01)
        self.failures.append(f"no {mark!r} from the program")
        return None

    def until(self, text, offset):
        on_server = text.startswith("server: ")
        if on_server:
            if not self.server:
                self.failures.append(f"until {text!r} needs a server scenario")
                return False
            text = text[len("server: "):]
            offset = self.server.log_size()
        for _ in range(UNTIL_STEPS):
            lines = (self.server.read_since(offset) if on_server else
                     self.out_path.read_text(encoding="utf-8", errors="replace")[offset:].splitlines())
            if any(text in line for line in lines):
                return True
            self.send(f"wait {UNTIL_FRAMES}")
            if self.synced() is None:
                return False
        self.failures.append(f"no line contains {text!r} after {UNTIL_STEPS * UNTIL_FRAMES} frames")
        return False


def start(program, script, device, data, assets, work, server):
    """One program on script; its output goes to files, so a program that writes much never waits for a
    reader while the other one plays. A script with lines for the runner is fed by a Feeder."""
    out_path = work / f"{script.name}.out"
    out = open(out_path, "w+", encoding="utf-8", errors="replace")
    err = open(work / f"{script.name}.err", "w+", encoding="utf-8", errors="replace")
    fed = runner_lines(script)
    process = subprocess.Popen(
        EMULATOR + [str(program), "--headless", "--seed", "1", "--data-dir", str(data), "--assets", str(assets),
         "--lang", "en", "--device-id", device, "--script", "-" if fed else str(script)],
        stdin=subprocess.PIPE if fed else None, stdout=out, stderr=err, encoding="utf-8" if fed else None)
    feeder = None
    if fed:
        feeder = Feeder(script, process, out_path, server)
        feeder.start()
    return process, out, err, feeder


def play(program, scenario, work, assets, data, runs, server):
    failed = False
    for script in runs:
        control = script.with_suffix(".server")
        if control.exists():
            action = control.read_text(encoding="utf-8").strip()
            if not server or action not in ("stop", "start"):
                print(f"FAIL {control.name}: {action!r} needs a server scenario and stop or start")
                return True
            failure = server.stop() if action == "stop" else server.start()
            if failure:
                print(f"FAIL {control.name}: {failure}")
                return True
        second = script.with_name(script.stem + ".b.txt")
        players = [(script, DEVICE_ID, data)]
        if second.exists():
            players.append((second, DEVICE_ID_B, work / "data-b"))
        log_offset = server.log_size() if server else 0
        running = [(name, start(program, prepared(name, work, server), device, folder, assets, work, server))
                   for name, device, folder in players]
        for name, (process, out_file, err_file, feeder) in running:
            try:
                process.wait(timeout=120)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
                print(f"FAIL {name.name}: still running after 120 s")
                failed = True
            if feeder:
                feeder.join(timeout=30)
                for failure in feeder.failures:
                    print(f"FAIL {name.name}: {failure}")
                    failed = True
            out_file.seek(0)
            err_file.seek(0)
            out, err = out_file.read(), err_file.read()
            out_file.close()
            err_file.close()
            print(f"== {name.name}: exit {process.returncode}")
            print(out, end="")
            print(err, end="", file=sys.stderr)
            if process.returncode != 0:
                print(f"FAIL {name.name}: exit status {process.returncode}")
                failed = True
            expect = name.with_suffix(".expect")
            if expect.exists():
                server_lines = server.log_since(log_offset) if server else None
                for failure in check(expect, out.splitlines(), server_lines):
                    print(f"FAIL {name.name}: {failure}")
                    failed = True
    return failed


if __name__ == "__main__":
    sys.exit(main())
