#!/usr/bin/env python3
"""Peak resident memory of the player through the demo, headless.

Plays the demo's hill route from the title to its ending and back to the
title: the name dialog, the story's choices, the touch scene at the desk,
the town map and the credits. The player is driven by watching it (as the
end-to-end playthrough does): each stretch is played with a dump before
every click, and the first dump that shows what comes next fixes the
moment; the next stretch is played on top of everything decided so far.

Then each part of the route is played again from the title to its end, and
the peak resident memory of that process is reported part by part, beside
a run that only shows the title. Exits with status 1 when the route does
not reach its ending.

    scripts/memory-playthrough.py BUILD_DIR [--keep-route FILE]

--keep-route writes the whole route's input script to FILE (for a look
with valgrind --tool=massif or heaptrack).
"""
import json
import os
import subprocess
import sys
import tempfile

GOAL_MB = 40          # headless, through the demo
CLICK_PERIOD_MS = 400
WALK_STEP_MS = 1000   # longer than any move's transition
STRETCH_MS = 30000
GIVE_UP_MS = 240000
NEUTRAL = (400, 300)  # clicks here only move the text on


class RouteLost(Exception):
    pass


class Player:
    def __init__(self, vellum, game, work):
        self.vellum, self.game, self.work = vellum, game, work
        self.decided = []  # the input lines fixed so far
        self.now = 0

    def run(self, lines, name="run"):
        """Plays `lines` from the title in a fresh save folder; returns the
        process's own peak resident memory in KiB."""
        inp = os.path.join(self.work, name + ".txt")
        with open(inp, "w") as f:
            f.write("".join(lines))
        saves = os.path.join(self.work, name + "-saves")
        subprocess.run(["rm", "-rf", saves], check=True)
        with open(os.path.join(self.work, "settings.ini"), "w") as f:
            f.write("[FARSTEAD]\n")
        proc = subprocess.Popen(
            [self.vellum, "--headless", "--game-dir", self.game, "--config",
             os.path.join(self.work, "settings.ini"), "--save-dir", saves,
             "--input", inp, "--seed", "1", "--mute"],
            stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(proc.pid, 0)
        proc.returncode = os.waitstatus_to_exitcode(status)
        if proc.returncode != 0:
            raise RouteLost(f"the player exited with status {proc.returncode}")
        return usage.ru_maxrss

    def dump_path(self, k):
        return os.path.join(self.work, f"d{k}.json")

    def play_until(self, wanted, what, clicking=True):
        start = self.now
        frm = self.now
        while frm - start < GIVE_UP_MS:
            lines = list(self.decided)
            times = []
            t = frm + CLICK_PERIOD_MS
            while t <= frm + STRETCH_MS:
                times.append(t)
                lines.append(f"{t} dump {self.dump_path(len(times))}\n")
                if clicking:
                    lines.append(f"{t + CLICK_PERIOD_MS // 2} click {NEUTRAL[0]} {NEUTRAL[1]}\n")
                t += CLICK_PERIOD_MS
            lines.append(f"{frm + STRETCH_MS + CLICK_PERIOD_MS} quit\n")
            self.run(lines)
            for k, t in enumerate(times):
                with open(self.dump_path(k + 1)) as f:
                    dump = json.load(f)
                if wanted(dump):
                    self.now = t
                    return dump
                if clicking:
                    self.decided.append(f"{t + CLICK_PERIOD_MS // 2} click {NEUTRAL[0]} {NEUTRAL[1]}\n")
            frm += STRETCH_MS
        raise RouteLost("never reached: " + what)

    def click_at(self, x, y):
        self.now += CLICK_PERIOD_MS
        self.decided.append(f"{self.now} move {x} {y}\n{self.now + 100} click {x} {y}\n")
        self.now += 100

    def pointer(self, actions, gap=100):
        self.now += CLICK_PERIOD_MS - gap
        for a in actions:
            self.now += gap
            self.decided.append(f"{self.now} {a}\n")

    def key(self, name):
        self.now += CLICK_PERIOD_MS
        self.decided.append(f"{self.now} key {name}\n")

    def walk(self, name):
        self.key(name)
        self.now += WALK_STEP_MS

    def choose(self, dump, row):
        count = dump["choices"]["count"]
        self.click_at(400, 190 - 21 * count + 42 * row + 21)


def choice_up(d):
    return d["InputWait"] == 1 and not d["Busy"]


def map_up(d):
    return d["EngineMode"] == 4 and not d["Busy"]


def page_waits(d):
    return d["TextWait"] == 1 and not d["Busy"]


def page_shows(d, text):
    return any(text in row.replace(" ", "") for row in d["page"])


def texts(d):
    return d["choices"]["texts"]


def play_route(p):
    """Decides the hill route; returns [(part name, input length, time)]."""
    parts = []

    def mark(name):
        parts.append((name, len(p.decided), p.now))

    title = p.play_until(choice_up, "the title's choice")
    mark("title")
    p.choose(title, texts(title).index("はじめから"))
    p.play_until(lambda d: d["dialog"] == "name", "the name entry", clicking=False)
    p.key("Enter")
    first = p.play_until(choice_up, "the choice at the planetarium")
    p.choose(first, 0)  # talk to Akari
    mark("story to the first choice")

    desk = p.play_until(lambda d: d["EngineMode"] == 11, "the touch scene")
    p.pointer(["move 400 330", "press 400 330", "move 400 338", "move 400 350"])
    p.pointer(["release 400 350"], 700)
    p.click_at(400, 396)  # the key in the open drawer
    p.play_until(lambda d: d["EngineMode"] == 0 and d["touch"] is None and page_shows(d, "扉に鍵をかける"),
                 "the door locked after the touch scene")
    mark("touch scene")

    p.play_until(map_up, "the town map")
    p.walk("Right")
    p.walk("8")
    p.walk("Enter")  # into the shop and back
    p.play_until(map_up, "the map after the shop")
    p.walk("Left")
    p.walk("Up")
    p.walk("Up")  # the hill: the ending begins on arrival
    mark("town map")

    stars = p.play_until(choice_up, "the shooting-star choice")
    if len(texts(stars)) < 3:
        raise RouteLost("the star chart is not offered")
    p.choose(stars, 2)
    p.play_until(lambda d: page_shows(d, "おしまい"), "the ending")
    mark("ending")

    p.play_until(page_waits, "the end of the last page", clicking=False)
    p.click_at(*NEUTRAL)
    p.play_until(lambda d: (d["roll"] or {}).get("kind") == "sroll", "the staff roll", clicking=False)
    again = p.play_until(choice_up, "the title after the ending")
    if 1 not in again["E"]:
        raise RouteLost("the ending's event mark is not set")
    mark("credits, back to the title")
    return parts


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build/bench"
    vellum = os.path.join(build, "vellum")
    game = os.path.join(build, "demo-game")
    if not os.path.isdir(game):
        print("memory: no demo game in", build)
        return 0
    with tempfile.TemporaryDirectory() as work:
        p = Player(vellum, game, work)
        try:
            parts = play_route(p)
        except RouteLost as e:
            print(f"memory: the playthrough did not reach the ending: {e}")
            return 1
        if "--keep-route" in sys.argv:
            with open(sys.argv[sys.argv.index("--keep-route") + 1], "w") as f:
                f.write("".join(p.decided) + f"{parts[-1][2] + 100} quit\n")
        title_kb = p.run([f"{parts[0][2]} quit\n"], "title")
        print("memory: peak resident memory, headless, playing from the title to the end of each part")
        peak = 0
        for name, length, t in parts:
            kb = p.run(p.decided[:length] + [f"{t + 100} quit\n"], "part")
            peak = max(peak, kb)
            print(f"memory:   {name:<28} {kb / 1024:6.1f} MB")
    print(f"memory: title only {title_kb / 1024:.1f} MB; through the demo "
          f"{peak / 1024:.1f} MB peak ({peak / title_kb:.2f}x the title); "
          f"goal {GOAL_MB} MB: {'met' if peak <= GOAL_MB * 1024 else 'NOT met'}; the ending was reached")
    return 0


if __name__ == "__main__":
    sys.exit(main())
