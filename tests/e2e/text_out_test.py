#!/usr/bin/python3
"""The story's text, out to readers' tools: the demo played headless with
real WebSocket clients (Python's websockets) on its text socket, its text
log, and the clipboard it fills.

    text_out_test.py VELLUM DEMO_DIR
"""
import asyncio
import json
import os
import socket
import subprocess
import sys
import tempfile
import time
import unittest

import websockets

VELLUM = DEMO = None

# The demo from its title: はじめから, the name dialog taken as it is, then
# a click every 400 ms to read on.
ROUTE = ["1200 move 400 127", "1300 click 400 127", "2500 key Enter"] + [
    f"{t} click 400 300" for t in range(3100, 20000, 400)]

FIRST_PAGES = [
    "はじめから\nつづきから\nおまけ\nおわる",  # the title's choice list
    "夏休みも、あと一週間で終わる。\n夕焼けに染まった商店街は、いつもより少しだけ静かだった。",
    "駄菓子屋のドアベルが鳴って、聞き慣れた声が飛んできた。",
    # The name put in for ＄１.
    "小春「あっ、いたいた！　ねえ航一、ちょっと付き合ってよ」",
    "幼なじみの小春は、いつもこうだ。\n用件より先に、笑顔のほうがやってくる。",
    "僕「付き合うって、どこに？」",
    # The reading of 星見館 stays on the screen.
    "小春「丘の上の星見館。今月で閉館なんだって、知ってた？」",
]


class Run:
    """One headless run of the demo with the text socket on a free port."""

    def __init__(self, work, lines, settings="", extra=("--text-socket", "0")):
        self.work = work
        inp = os.path.join(work, "input.txt")
        lines = sorted(lines, key=lambda line: int(line.split()[0]))
        with open(inp, "w") as f:
            f.write("\n".join(lines) + "\n")
        config = os.path.join(work, "settings.ini")
        with open(config, "w") as f:
            f.write("[FARSTEAD]\n" + settings)
        self.log = os.path.join(work, "text.log")
        self.proc = subprocess.Popen(
            [VELLUM, "--headless", "--game-dir", DEMO, "--config", config,
             "--save-dir", os.path.join(work, "saves"), "--input", inp, "--seed", "1",
             "--mute", "--text-log", self.log, *extra],
            stderr=subprocess.PIPE, text=True)
        self.port = None
        for line in self.proc.stderr:
            if "ws://127.0.0.1:" in line:
                self.port = int(line.split("ws://127.0.0.1:")[1].split("/")[0])
                break
        if self.port is None:
            raise AssertionError("the player did not say where its socket listens")

    def url(self):
        return f"ws://127.0.0.1:{self.port}/"

    def wait(self):
        self.proc.stderr.read()
        self.proc.stderr.close()
        return self.proc.wait(timeout=300)


async def receive(url, until_closed=True, count=None, timeout=60):
    """Every message a client gets until the player closes (or `count`)."""
    got = []
    async with websockets.connect(url, max_size=None) as ws:
        try:
            while count is None or len(got) < count:
                got.append(await asyncio.wait_for(ws.recv(), timeout))
        except websockets.ConnectionClosed:
            pass
    return got


def non_loopback_address():
    """An address of this machine other than loopback, or None."""
    probe = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    try:
        probe.connect(("10.255.255.255", 1))  # sends nothing; picks the route
        address = probe.getsockname()[0]
    except OSError:
        return None
    finally:
        probe.close()
    return None if address.startswith("127.") else address


def stalled_client(port):
    """A client that opens the WebSocket and then never reads a byte."""
    s = socket.create_connection(("127.0.0.1", port))
    s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    s.sendall(b"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
              b"Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
              b"Sec-WebSocket-Version: 13\r\n\r\n")
    return s


class TextSocketTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.work = self.dir.name

    def tearDown(self):
        self.dir.cleanup()

    def test_lines_arrive_in_order_with_names_put_in_and_ruby_left_out(self):
        # Held at the start until the client is there, so it misses nothing.
        run = Run(self.work, ["0 clients 1"] + ROUTE + ["20000 quit"])
        got = asyncio.run(receive(run.url()))
        self.assertEqual(run.wait(), 0)
        self.assertEqual(got[:len(FIRST_PAGES)], FIRST_PAGES)
        self.assertIn("声をかける\nそっとしておく", got)  # the story's first choice

        # The log names where each line came from, one line each.
        with open(run.log, encoding="utf-8") as f:
            log = f.read().splitlines()
        self.assertEqual(log[4:7], [
            "s01:10\t夏休みも、あと一週間で終わる。",
            "s01:11\t夕焼けに染まった商店街は、いつもより少しだけ静かだった。",
            "s01:15\t駄菓子屋のドアベルが鳴って、聞き慣れた声が飛んできた。"])
        self.assertIn("s01:96\tchoice: 声をかける", log)

    def test_a_message_per_line_when_the_setting_asks(self):
        run = Run(self.work, ["0 clients 1"] + ROUTE[:8] + ["5000 quit"], "TextOutUnit=1\n")
        got = asyncio.run(receive(run.url()))
        self.assertEqual(run.wait(), 0)
        self.assertEqual(got[:6], ["はじめから", "つづきから", "おまけ", "おわる",
                                   "夏休みも、あと一週間で終わる。",
                                   "夕焼けに染まった商店街は、いつもより少しだけ静かだった。"])

    def test_a_late_client_gets_only_what_comes_after_it(self):
        # The run waits at 8 s for the second client, which the test opens
        # once the first has three pages.
        run = Run(self.work, ["0 clients 1", "8000 clients 2"] + ROUTE + ["20000 quit"])

        async def both():
            async with websockets.connect(run.url()) as first:
                early = [await asyncio.wait_for(first.recv(), 60) for _ in range(3)]
                late_task = asyncio.create_task(receive(run.url()))
                rest = []
                try:
                    while True:
                        rest.append(await asyncio.wait_for(first.recv(), 60))
                except websockets.ConnectionClosed:
                    pass
                return early + rest, await late_task

        first, late = asyncio.run(both())
        self.assertEqual(run.wait(), 0)
        self.assertTrue(late, "the late client got nothing")
        self.assertLessEqual(len(late), len(first) - 3)
        self.assertEqual(late, first[len(first) - len(late):])

    def test_a_client_that_never_reads_does_not_hold_the_game(self):
        lines = ROUTE + ["20000 quit"]

        def timed(stall):
            work = tempfile.mkdtemp(dir=self.work)
            run = Run(work, ["0 clients 2" if stall else "0 clients 1"] + lines)
            stalled = stalled_client(run.port) if stall else None
            start = time.monotonic()
            got = asyncio.run(receive(run.url()))
            self.assertEqual(run.wait(), 0)
            if stalled:
                stalled.close()
            return time.monotonic() - start, got

        alone, got_alone = timed(False)
        beside, got_beside = timed(True)
        self.assertEqual(got_beside, got_alone)
        # Generous: a game that waited on the stalled client would never end.
        self.assertLess(beside, alone * 3 + 5)

    def test_only_this_machine_may_connect(self):
        address = non_loopback_address()
        run = Run(self.work, ["0 clients 1", "100 quit"])
        try:
            if address is None:
                self.skipTest("this machine has no address but loopback")
            with self.assertRaises(OSError):
                socket.create_connection((address, run.port), timeout=5).close()
        finally:
            asyncio.run(receive(run.url()))
            run.wait()

    def test_a_client_that_talks_gets_nothing_back(self):
        run = Run(self.work, ["0 clients 1", "1000 quit"])

        async def talk():
            got = []
            async with websockets.connect(run.url()) as ws:
                await ws.send("@quit")
                await ws.send("{\"command\": \"load\"}")
                try:
                    while True:
                        got.append(await asyncio.wait_for(ws.recv(), 60))
                except websockets.ConnectionClosed:
                    pass
            return got

        self.assertEqual(asyncio.run(talk()), ["はじめから\nつづきから\nおまけ\nおわる"])
        self.assertEqual(run.wait(), 0)


class SettingsTabTest(unittest.TestCase):
    def test_the_settings_dialog_turns_the_socket_on_at_the_port_it_names(self):
        probe = socket.socket()
        probe.bind(("127.0.0.1", 0))
        port = probe.getsockname()[1]
        probe.close()
        with tempfile.TemporaryDirectory() as work:
            # 設定, the テキスト出力 tab, ソケットを開く, 閉じる; then the run
            # waits for a client.
            run = Run(work, ["1000 wclick 220 10", "1300 wclick 446 169", "1600 wclick 231 215",
                             "1900 wclick 554 463", "2300 clients 1", "2400 quit"],
                      f"TextSocketPort={port}\n", extra=())
            self.assertEqual(run.port, port)
            asyncio.run(receive(run.url()))
            self.assertEqual(run.wait(), 0)
            with open(os.path.join(work, "settings.ini"), encoding="utf-8") as f:
                self.assertIn("TextSocket=1", f.read())


class ClipboardTest(unittest.TestCase):
    def play(self, settings, extra_lines):
        with tempfile.TemporaryDirectory() as work:
            dumps = []
            lines = ["0 clients 1"] + ROUTE[:10]
            for i, line in enumerate(extra_lines):
                if line.startswith("dump"):
                    time_ms, _ = line.split(" ", 1)[1].split(" ", 1)
                    path = os.path.join(work, f"d{i}.json")
                    lines.append(f"{time_ms} dump {path}")
                    dumps.append(path)
                else:
                    lines.append(line)
            lines.append("9000 quit")
            run = Run(work, lines, settings)
            asyncio.run(receive(run.url()))
            self.assertEqual(run.wait(), 0)
            result = []
            for path in dumps:
                with open(path, encoding="utf-8") as f:
                    result.append(json.load(f))
            return result

    def test_new_text_goes_to_the_clipboard_when_the_setting_asks(self):
        off, = self.play("", ["dump 6000 x"])
        self.assertEqual(off["clipboard"], "")
        on, = self.play("TextClipboard=1\n", ["dump 6000 x"])
        self.assertIn(on["clipboard"], FIRST_PAGES[1:])

    def test_ctrl_c_copies_the_page_the_history_page_and_the_backlog_line(self):
        page, history, backlog = self.play("", [
            "6000 key Ctrl+c", "dump 6050 x",
            "6300 wheel 1", "6400 key Ctrl+c", "dump 6450 x", "6500 wheel -1",
            "6800 key Backspace", "6900 move 300 15", "7000 key Ctrl+c", "dump 7050 x"])
        # The page as the window shows it, the speaker's name first.
        self.assertIn(page["clipboard"], FIRST_PAGES[2:])
        self.assertEqual(page["clipboard"].replace("\n", ""), "".join(page["page"]).strip())
        # The history opens on the page before.
        self.assertEqual(history["EngineMode"], 9)
        self.assertEqual(history["clipboard"],
                         FIRST_PAGES[FIRST_PAGES.index(page["clipboard"]) - 1])
        # The backlog's top line, under the pointer.
        self.assertTrue(backlog["BacklogOpen"])
        self.assertEqual(backlog["clipboard"], backlog["backlog"][0])

if __name__ == "__main__":
    VELLUM, DEMO = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
