#!/usr/bin/env python3
"""Two automatic players race each other live through the game server: both headless programs play the
world race by --autoplay (the second one is made to crash into a wall early by taps of its own), paired by
the server, each seeing the other's score as it goes. Once each program has the partner's final score, its
state, settings and result screen are read: each one's iEnemyScore is the other's final score, the result
screens show both scores and exactly one "Win" and one "Lose", or two "Draw", as the scores say, and the
server decided the same.

    race_live.py PROGRAM SERVER_PROGRAM WORK_DIR ASSETS_DIR [SHOTS_DIR]

SHOTS_DIR, when given, receives each program's race panel mid-race and its result screen (mid_a.png,
result_a.png, ...).
"""
import json
import pathlib
import re
import shutil
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from run_scenario import EMULATOR, Feeder, Server  # noqa: E402

# Both play at a device's pace: the radar's waits, the race clock and the wait for the partner's final
# score run on the program's clock, and the two programs must overlap.
SCRIPT = """realtime on
until =====race start===
wait {crash_after}
{crash}
wait 300
{mid_shot}
until race report:
wait 30
dump
state
settings
{result_shot}
quit
"""
# Taps while the hero stands on its spring make it cross at once, whatever the wall's opening does.
CRASH_TAPS = "\n".join(["tap 540 960\nwait 9"] * 12)


def run(program, server, work, assets, shots):
    players = []
    for name, seed, crash_after, crash in (("a", 3, 1, ""), ("b", 5, 240, CRASH_TAPS)):
        data = work / f"data-{name}"
        data.mkdir(parents=True)
        (data / "config.json").write_text(json.dumps({"game_server": server.address(),
                                                      "filter_server": server.address()}))
        shot = (lambda stage: f"screenshot {shots / f'{stage}_{name}.png'}") if shots else (lambda stage: "")
        script = work / f"race_{name}.txt"
        script.write_text(SCRIPT.format(crash_after=crash_after, crash=crash, mid_shot=shot("mid"),
                                        result_shot=shot("result")))
        out_path = work / f"race_{name}.out"
        out = open(out_path, "w+", encoding="utf-8", errors="replace")
        process = subprocess.Popen(
            EMULATOR + [str(program), "--headless", "--autoplay", "--autoplay-mode", "race", "--seed", str(seed),
             "--device-id", f"racer-{name}", "--data-dir", str(data), "--assets", str(assets), "--lang", "en",
             "--script", "-"],
            stdin=subprocess.PIPE, stdout=out, stderr=subprocess.STDOUT, encoding="utf-8")
        feeder = Feeder(script, process, out_path, server)
        feeder.start()
        players.append((name, process, out, feeder))
    failures = []
    outputs = {}
    for name, process, out, feeder in players:
        try:
            process.wait(timeout=360)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
            failures.append(f"{name}: still running after 360 s")
        feeder.join(timeout=30)
        failures += [f"{name}: {f}" for f in feeder.failures]
        out.seek(0)
        outputs[name] = out.read()
        out.close()
        print(f"== program {name}: exit {process.returncode}")
        print(outputs[name], end="")
        if process.returncode != 0:
            failures.append(f"{name}: exit status {process.returncode}")
    return outputs, failures


def last_json(text, prefix):
    lines = [line[len(prefix):] for line in text.splitlines() if line.startswith(prefix)]
    return json.loads(lines[-1]) if lines else None


def texts(node):
    found = [node["text"]] if "text" in node else []
    for child in node.get("children", []):
        found += texts(child)
    return found


def check(outputs):
    failures = []
    seen = {}
    for name, text in outputs.items():
        state, settings, dump = (last_json(text, p) for p in ("STATE ", "SETTINGS ", "DUMP "))
        if not (state and settings and dump):
            failures.append(f"{name}: no state, settings or dump after the race")
            continue
        if "LOG race progress refused" in text:
            failures.append(f"{name}: the server refused the live race")
        seen[name] = (state, int(settings["user_key_score"]), texts(dump), text)
    if len(seen) < 2:
        return failures
    (a, b) = (seen["a"], seen["b"])
    for (me, other, name) in ((a, b, "a"), (b, a, "b")):
        state, score, shown, text = me
        if state["iEnemyIsNPC"] != 0:
            failures.append(f"{name}: raced a computer opponent, not the other program")
            continue
        if state["iEnemyScore"] != other[1]:
            failures.append(f"{name}: iEnemyScore {state['iEnemyScore']} is not the other's final score {other[1]}")
        if not re.search(rf"^LOG race final: {score} against {other[1]}$", text, re.M):
            failures.append(f"{name}: no line 'race final: {score} against {other[1]}'")
        expected = "Win" if score > other[1] else "Draw" if score == other[1] else "Lose"
        if expected not in shown or {"Win", "Lose", "Draw"} - {expected} & set(shown):
            failures.append(f"{name}: the result screen does not say {expected!r} alone: {shown}")
        if str(other[1]) not in shown or str(score) not in shown:
            failures.append(f"{name}: the result screen does not show both scores {score} and {other[1]}: {shown}")
    verdicts = sorted(next((v for v in ("Win", "Lose", "Draw") if v in me[2]), "none") for me in (a, b))
    if verdicts not in (["Lose", "Win"], ["Draw", "Draw"]):
        failures.append(f"the two result screens say {verdicts}: not one win and one loss, nor two draws")
    print(f"race: a scored {a[1]}, b scored {b[1]}; verdicts {verdicts}")
    return failures


def main():
    program, server_program, work, assets = (pathlib.Path(a) for a in sys.argv[1:5])
    shots = pathlib.Path(sys.argv[5]).resolve() if len(sys.argv) > 5 else None
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    if shots:
        shots.mkdir(parents=True, exist_ok=True)
    server = Server(server_program, [], work / "server")
    failure = server.start()
    if failure:
        print(f"FAIL {failure}")
        return 1
    try:
        outputs, failures = run(program, server, work, assets, shots)
    finally:
        stopped = server.stop()
    failures += check(outputs)
    if stopped:
        failures.append(stopped)
    log = (work / "server.log").read_text(encoding="utf-8", errors="replace")
    print("== server log")
    print(log, end="")
    if not re.search(r"^POST /quillnest/worldrace/progress.php 200 ", log, re.M):
        failures.append("no progress report reached the server")
    if len(re.findall(r"^POST /quillnest/worldrace/setpkinfo.php 200 ", log, re.M)) < 2:
        failures.append("the server did not get both race results")
    for failure in failures:
        print(f"FAIL {failure}")
    if not failures:
        # Each program keeps its own copy of the pack.
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
