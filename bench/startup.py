#!/usr/bin/env python3
"""How long the player takes from launch to quitting on the demo's title,
headless, timed from outside as whole processes.

Two runs to the title: one that quits 500 virtual ms in (the title's fade
still running) and one that quits at 1500 ms (the title standing with its
choices). Beside them, in the same run and taken in turn with them, the
baseline: `vellum --version`, the same program and libraries loaded, no
game started. Each figure is the minimum and the median of RUNS runs (wall
clock and CPU time); quote the median. The goal: 50 ms wall to the title.

    bench/startup.py [BUILD_DIR] [RUNS]

BUILD_DIR holds vellum and the demo game (demo-game, or the demo beside
it as `make build-release` leaves it in build/demo).
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

GOAL_MS = 50.0


def run_once(command):
    """Wall and CPU (user + system) milliseconds of one whole process."""
    start = time.perf_counter()
    proc = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = (time.perf_counter() - start) * 1000.0
    proc.returncode = os.waitstatus_to_exitcode(status)
    if proc.returncode != 0:
        raise RuntimeError(f"{command[0]} ended with status {proc.returncode}")
    return wall, (usage.ru_utime + usage.ru_stime) * 1000.0


def find_demo(build):
    for candidate in (os.path.join(build, "demo-game"), os.path.join(build, "..", "demo")):
        if os.path.isfile(os.path.join(candidate, "vg_data.vlm")):
            return os.path.abspath(candidate)
    return None


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build/bench"
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    vellum = os.path.abspath(os.path.join(build, "vellum"))
    demo = find_demo(build)
    if not os.access(vellum, os.X_OK) or not demo:
        print("startup: needs the player and the demo game")
        return 0
    with tempfile.TemporaryDirectory() as work:
        saves = os.path.join(work, "saves")
        os.mkdir(saves)
        commands = {"--version (baseline)": [vellum, "--version"]}
        for quit_ms in (500, 1500):
            script = os.path.join(work, f"quit{quit_ms}.txt")
            with open(script, "w") as f:
                f.write(f"{quit_ms} quit\n")
            commands[f"to the title, quit at {quit_ms} ms"] = [
                vellum, "--headless", "--game-dir", demo, "--input", script, "--save-dir", saves]
        # A first run writes the system data into the empty save folder, as a
        # first launch does; every later launch finds them there.
        for command in commands.values():
            run_once(command)
        figures = {name: [] for name in commands}
        for _ in range(runs):
            for name, command in commands.items():
                figures[name].append(run_once(command))

    print(f"startup: whole processes, {runs} runs each, taken in turn (ms)")
    print(f"  {'':34} {'wall min':>9} {'median':>8} {'cpu min':>9} {'median':>8}")
    medians = {}
    for name, samples in figures.items():
        walls = [w for w, _ in samples]
        cpus = [c for _, c in samples]
        medians[name] = statistics.median(walls)
        print(f"  {name:34} {min(walls):9.1f} {statistics.median(walls):8.1f} "
              f"{min(cpus):9.1f} {statistics.median(cpus):8.1f}")
    baseline = medians["--version (baseline)"]
    for name, median in medians.items():
        if name.startswith("to the title"):
            goal = "within" if median <= GOAL_MS else "over"
            print(f"  {name}: {median / baseline:.1f} x the baseline, "
                  f"{goal} the goal of {GOAL_MS:.0f} ms")
    return 0


if __name__ == "__main__":
    sys.exit(main())
