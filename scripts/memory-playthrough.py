#!/usr/bin/env python3
"""Peak resident memory of the player through the demo, headless.

Plays the demo from the title through a route to its ending (clicks on the
first answer of every choice and on the first place of the town's map,
Enter for the name) and reports the peak resident memory beside the peak
of a run that only shows the title, measured in the same run.

    scripts/memory-playthrough.py BUILD_DIR
"""
import json
import os
import resource
import subprocess
import sys
import tempfile

GOAL_MB = 80


def play(vellum, game, workdir, name, events, max_ms):
    """Runs one headless play; returns (peak resident KiB, last dump)."""
    inp = os.path.join(workdir, name + ".txt")
    dump = os.path.join(workdir, name + ".json")
    with open(inp, "w") as f:
        f.write(events)
        f.write(f"{max_ms - 100} dump {dump}\n{max_ms - 50} quit\n")
    before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    subprocess.run([vellum, "--headless", "--game-dir", game, "--config",
                    os.path.join(workdir, name + ".ini"), "--save-dir",
                    os.path.join(workdir, name + "-saves"), "--input", inp,
                    "--max-ms", str(max_ms), "--mute"],
                   check=True, stderr=subprocess.DEVNULL)
    # ru_maxrss of the children is the largest of them so far: each run
    # is measured alone by running the small one first.
    peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    with open(dump) as f:
        state = json.load(f)
    return max(peak, before), state


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build/bench"
    vellum = os.path.join(build, "vellum")
    game = os.path.join(build, "demo-game")
    if not os.path.isdir(game):
        print("memory: no demo game in", build)
        return 0
    with tempfile.TemporaryDirectory() as work:
        title_kb, _ = play(vellum, game, work, "title", "", 5000)
        # Click on the first answer's row and the map's first place in turn,
        # with Enter for the name dialog; twenty virtual minutes is more
        # than one route needs.
        steps = []
        t = 1000
        # A row lights up under the pointer before it takes a click.
        cycle = ["move 400 185", "click 400 185", "move 200 170", "click 200 170", "key Enter"]
        i = 0
        while t < 20 * 60 * 1000:
            steps.append(f"{t} {cycle[i % len(cycle)]}\n")
            t += 250
            i += 1
        play_kb, state = play(vellum, game, work, "play", "".join(steps), 20 * 60 * 1000)
    ended = bool(state.get("E"))
    print(f"memory: title only {title_kb / 1024:.1f} MB; through the demo "
          f"{play_kb / 1024:.1f} MB peak resident ({play_kb / title_kb:.2f}x the title); "
          f"goal {GOAL_MB} MB: {'met' if play_kb <= GOAL_MB * 1024 else 'NOT met'}; "
          f"an ending was {'reached' if ended else 'NOT reached'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
