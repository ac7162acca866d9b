#!/usr/bin/env python3
"""A WebSocket client for the text server's tests.

Connects to URL, optionally sends some text messages, prints "open" once the
server has answered a ping (so everything sent before it has been read),
then prints each text message received on a line of its own and flushes.
Ends after COUNT messages, after a message equal to --until, when the server
closes the connection ("closed" is printed) or after --timeout seconds
("timeout" is printed). With --summary, only the number of messages and the
last message are printed at the end, for floods.
"""

import argparse
import asyncio
import sys

import websockets


async def run(args):
    received = 0
    last = ""

    def show(line):
        sys.stdout.write(line + "\n")
        sys.stdout.flush()

    async with websockets.connect(args.url, max_size=None, max_queue=None) as ws:
        for text in args.send:
            await ws.send(text)
        if args.send_size:
            await ws.send("x" * args.send_size)
        pong = await ws.ping()
        await pong
        show("open")
        try:
            while args.count == 0 or received < args.count:
                message = await ws.recv()
                if isinstance(message, bytes):
                    show("binary")
                    continue
                received += 1
                last = message
                if not args.summary:
                    show(message)
                if args.until is not None and message == args.until:
                    break
        except websockets.ConnectionClosed:
            show("closed")
    if args.summary:
        show(f"{received} {last}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("url")
    parser.add_argument("--count", type=int, default=0)
    parser.add_argument("--until")
    parser.add_argument("--send", action="append", default=[])
    parser.add_argument("--send-size", type=int, default=0)
    parser.add_argument("--summary", action="store_true")
    parser.add_argument("--timeout", type=float, default=30)
    args = parser.parse_args()
    try:
        asyncio.run(asyncio.wait_for(run(args), args.timeout))
    except asyncio.TimeoutError:
        print("timeout", flush=True)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
