#!/usr/bin/env python3
"""CPU and memory the windowed player takes, under Xvfb, measured from /proc.

Two figures, each over ten seconds after a warm-up, in percent of one core:
the demo's title standing still (the goal: under 3 %), and, beside it as
the baseline of a busy screen, a page of text being typed in auto play.
With them, the peak resident memory of each run (the goal: 80 MB at most).

    bench/idle_cpu.py BUILD_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

GOAL_PERCENT = 3.0
GOAL_MB = 80
WARM_UP_S = 4
MEASURE_S = 10

TYPING_SCRIPT = """!S026=1
*gra A_STREET,0
:top
夕焼けに染まった商店街を、ぼくたちはゆっくりと歩いた。星見館の灯りが見えるころには、空の色はすっかり群青に変わっていた。
\\
遠くで鐘が鳴っている。明日もきっと晴れるだろう。そんなことを考えながら、ぼくは坂道をのぼった。
\\
*go top
"""


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime


def peak_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def measure(command, env):
    proc = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(WARM_UP_S)
        if proc.poll() is not None:
            raise RuntimeError(f"the player ended early (status {proc.returncode})")
        start_ticks, start = cpu_ticks(proc.pid), time.monotonic()
        time.sleep(MEASURE_S)
        ticks, elapsed = cpu_ticks(proc.pid) - start_ticks, time.monotonic() - start
        return 100.0 * ticks / os.sysconf("SC_CLK_TCK") / elapsed, peak_kb(proc.pid)
    finally:
        proc.kill()
        proc.wait()


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build/bench"
    vellum = os.path.abspath(os.path.join(build, "vellum"))
    vlmtool = os.path.abspath(os.path.join(build, "vlmtool"))
    demo = os.path.abspath(os.path.join(build, "demo-game"))
    if not os.path.isdir(demo) or not shutil.which("Xvfb"):
        print("idle: needs the demo game and Xvfb")
        return 0
    with tempfile.TemporaryDirectory() as work:
        display = None
        for n in range(150, 250):
            if not os.path.exists(f"/tmp/.X11-unix/X{n}"):
                display = f":{n}"
                break
        xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            for _ in range(100):
                if os.path.exists(f"/tmp/.X11-unix/X{display[1:]}"):
                    break
                time.sleep(0.05)
            env = dict(os.environ, DISPLAY=display)

            def player(game, name):
                with open(os.path.join(work, name + ".ini"), "w") as f:
                    f.write("[FARSTEAD]\n")
                return [vellum, "--game-dir", game, "--config", os.path.join(work, name + ".ini"),
                        "--save-dir", os.path.join(work, name + "-saves"), "--window-scale", "1"]

            still, still_kb = measure(player(demo, "title"), env)
            typing_game = os.path.join(work, "typing")
            shutil.copytree(demo, typing_game)
            script = os.path.join(work, "main.txt")
            with open(script, "w") as f:
                f.write(TYPING_SCRIPT)
            subprocess.run([vlmtool, "pack-scripts", os.path.join(typing_game, "vg_data2.vlm"), script],
                           check=True)
            typing, typing_kb = measure(player(typing_game, "typing"), env)
        finally:
            xvfb.kill()
            xvfb.wait()
    print(f"idle: a still title takes {still:.1f} % of a core in a window "
          f"(goal under {GOAL_PERCENT:.0f} %: {'met' if still < GOAL_PERCENT else 'NOT met'}); "
          f"text typing in auto play takes {typing:.1f} %")
    peak = max(still_kb, typing_kb) / 1024
    print(f"idle: peak resident memory in the window {still_kb / 1024:.1f} MB on the title, "
          f"{typing_kb / 1024:.1f} MB typing (goal {GOAL_MB} MB: {'met' if peak <= GOAL_MB else 'NOT met'})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
