"""The real server in a child process, driven by a websockets client."""

import asyncio
import json
import os
import signal
import socket
import subprocess
import sys
import time
import unittest

import websockets
from websockets.exceptions import InvalidStatusCode

BRAIN_ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def start_brain(*args):
    env = dict(os.environ, PYTHONPATH=BRAIN_ROOT, PYTHONUNBUFFERED="1")
    return subprocess.Popen([sys.executable, "-m", "taluvar.cli", "serve", *args], env=env,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


def wait_listening(port, proc, timeout=10.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if proc.poll() is not None:
            raise AssertionError("brain exited: " + proc.stderr.read())
        try:
            socket.create_connection(("127.0.0.1", port), timeout=0.5).close()
            return
        except OSError:
            time.sleep(0.05)
    raise AssertionError("brain never listened")


def envelope(kind, data, session=None):
    obj = {"type": kind, "id": "evt_test", "ts": 0, "data": data}
    if session:
        obj["session"] = session
    return json.dumps(obj)


class ServeTest(unittest.TestCase):
    def test_other_vendors_exit_with_one_line(self):
        proc = start_brain("--port", str(free_port()), "--provider", "anthropic:claude-haiku-5-5")
        out, err = proc.communicate(timeout=20)
        self.assertNotEqual(proc.returncode, 0)
        self.assertEqual(err.strip().splitlines(),
                         ["This brain plays only the Demo provider; it cannot run anthropic:claude-haiku-5-5"])

    def test_scripted_task_over_the_socket_then_sigterm(self):
        port = free_port()
        proc = start_brain("--host", "127.0.0.1", "--port", str(port), "--provider", "fake:demo")
        try:
            wait_listening(port, proc)
            asyncio.run(self.run_session(port))
        finally:
            proc.send_signal(signal.SIGTERM)
            proc.wait(timeout=10)
        self.assertEqual(proc.returncode, 0)

    async def run_session(self, port):
        with self.assertRaises(InvalidStatusCode):
            async with websockets.connect("ws://127.0.0.1:%d/elsewhere" % port):
                pass
        async with websockets.connect("ws://127.0.0.1:%d/v1/session" % port) as ws:
            await ws.send(envelope("session.create", {"client": "test", "mode": "dry-run"}))
            created = json.loads(await ws.recv())
            self.assertEqual(created["type"], "session.created")
            session = created["data"]["session"]
            await ws.send(b"\x01" + bytes(12))  # a frame is accepted and ignored
            await ws.send("garbage")
            await ws.send(envelope("input.text.append", {"text": "hello"}, session))
            kinds = []
            while True:
                env = json.loads(await asyncio.wait_for(ws.recv(), 10))
                kinds.append(env["type"])
                if env["type"] == "computer.commands":
                    for cmd in env["data"]["cmds"]:
                        await ws.send(envelope("computer.command.results", {"results": [
                            {"cmd_id": cmd["cmd_id"], "ok": True, "at": 1}]}, session))
                if env["type"] == "task.updated" and env["data"]["state"] == "done":
                    break
            self.assertEqual(kinds[0], "task.updated")
            self.assertIn("say", kinds)
            self.assertIn("ink.draw", kinds)
            self.assertEqual(kinds.count("clock.report"), 4)


if __name__ == "__main__":
    unittest.main()
