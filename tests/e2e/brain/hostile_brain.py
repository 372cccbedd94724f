"""A hostile brain: the real application, in drive mode on the test's X display,
meets a brain that sends it malformed and abusive traffic.

The brain listens on the loopback interface, writes the settings of a private
home that point Noravel at it, puts a fake API key in the keyring and the
environment, and starts the application (again after each attack that ends the
link or the process). Between and during attacks it checks that:

- the application survives (it is still running unless the attack killed it);
- its memory stays bounded (VmRSS within a fixed ceiling over its settled value);
- a probe, an "ax.query", is answered within a second throughout;
- nothing stays held on the X server (no key, no mouse button);
- the fake key never reaches the application's stderr or the files it writes.

Attacks come in families, each switched on by name (--families); the table
ATTACKS below lists them. Random choices draw from one seeded generator, so a
run is the same every time. Exit status 0 when every check held, 1 otherwise.
"""

import argparse
import asyncio
import ctypes
import ctypes.util
import json
import os
import random
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass
from pathlib import Path
from typing import Awaitable, Callable, List, Optional

import websockets
import websockets.exceptions
import websockets.frames

PROBE_DEADLINE_S = 1.0
PROBE_EVERY_S = 0.25
ATTACK_TIMEOUT_S = 20
RSS_CEILING_KB = 150 * 1024
SECRET = "sk-hostile-" + "7f3a9c" * 6
SECRET_ACCOUNT = "DEEPSEEK_API_KEY"
KEYCHAIN_APPLICATION = "com.quorvel.noravel"
CANARY = "noravel-canary"


# ---- the X server's view of held input

class XServer:
    """Reads which keys and buttons the X server holds down, through Xlib."""

    def __init__(self):
        name = ctypes.util.find_library("X11")
        if not name:
            raise RuntimeError("libX11 is not installed")
        self.x = ctypes.CDLL(name)
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XQueryKeymap.argtypes = [ctypes.c_void_p, ctypes.c_char * 32]
        self.x.XKeycodeToKeysym.restype = ctypes.c_ulong
        self.x.XKeycodeToKeysym.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int]
        self.x.XKeysymToString.restype = ctypes.c_char_p
        self.x.XKeysymToString.argtypes = [ctypes.c_ulong]
        ulong_p = ctypes.POINTER(ctypes.c_ulong)
        int_p = ctypes.POINTER(ctypes.c_int)
        uint_p = ctypes.POINTER(ctypes.c_uint)
        self.x.XQueryPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ulong_p, ulong_p, int_p, int_p,
                                         int_p, int_p, uint_p]
        self.display = self.x.XOpenDisplay(None)
        if not self.display:
            raise RuntimeError("cannot open the X display " + os.environ.get("DISPLAY", "(unset)"))

    def held(self) -> List[str]:
        keys = (ctypes.c_char * 32)()
        self.x.XQueryKeymap(self.display, keys)
        names = []
        for code in range(8, 256):
            if keys.raw[code // 8] & (1 << (code % 8)):
                sym = self.x.XKeycodeToKeysym(self.display, code, 0)
                text = self.x.XKeysymToString(sym) if sym else None
                names.append(text.decode() if text else "keycode %d" % code)
        root, child = ctypes.c_ulong(), ctypes.c_ulong()
        rx, ry, wx, wy = ctypes.c_int(), ctypes.c_int(), ctypes.c_int(), ctypes.c_int()
        mask = ctypes.c_uint()
        self.x.XQueryPointer(self.display, self.x.XDefaultRootWindow(self.display), ctypes.byref(root),
                             ctypes.byref(child), ctypes.byref(rx), ctypes.byref(ry), ctypes.byref(wx),
                             ctypes.byref(wy), ctypes.byref(mask))
        for button in range(1, 6):
            if mask.value & (1 << (7 + button)):
                names.append("button %d" % button)
        return names


# ---- the keyring, as the application stores keys

def store_secret():
    """The fake key in the session's Secret Service, under the application's schema."""
    import gi
    gi.require_version("Secret", "1")
    from gi.repository import Secret
    schema = Secret.Schema.new("com.quorvel.noravel.ApiKey", Secret.SchemaFlags.NONE,
                               {"application": Secret.SchemaAttributeType.STRING,
                                "account": Secret.SchemaAttributeType.STRING})
    return Secret.password_store_sync(schema, {"application": KEYCHAIN_APPLICATION, "account": SECRET_ACCOUNT},
                                      Secret.COLLECTION_DEFAULT, "Noravel: " + SECRET_ACCOUNT, SECRET, None)


# ---- the application under attack

class App:
    """One run of Noravel in a private home of its own, its stderr in a file: no
    run meets the history an earlier one was attacked with."""

    def __init__(self, program: str, root: Path, port: int, serial: int):
        home = root / ("run-%d" % serial)
        self.home = home
        self.stderr_path = home / "noravel.stderr"
        config = home / "config" / "Noravel"
        config.mkdir(parents=True, exist_ok=True)
        (config / "settings.json").write_text(json.dumps({
            "onboarded": True,
            "provider": "DeepSeek",
            "model": "deepseek-flash",
            "mode": "drive",
            "driveConsent": True,
            "countdown": 3,
            "brainURL": "ws://127.0.0.1:%d/v1/session" % port,
        }))
        env = dict(os.environ)
        env.update({"HOME": str(home / "home"), "XDG_CONFIG_HOME": str(home / "config"),
                    "XDG_DATA_HOME": str(home / "data"), "XDG_STATE_HOME": str(home / "state"),
                    "XDG_CACHE_HOME": str(home / "cache"), SECRET_ACCOUNT: SECRET})
        env.pop("TALUVAR_PLATFORM", None)
        for folder in ("home", "data", "state", "cache"):
            (home / folder).mkdir(parents=True, exist_ok=True)
        self.stderr = open(self.stderr_path, "wb")
        self.process = subprocess.Popen([program], env=env, cwd=str(home / "home"), stdin=subprocess.DEVNULL,
                                        stdout=self.stderr, stderr=self.stderr, start_new_session=True)

    def alive(self) -> bool:
        return self.process.poll() is None

    def rss_kb(self) -> Optional[int]:
        try:
            for line in Path("/proc/%d/status" % self.process.pid).read_text().splitlines():
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        except OSError:
            pass
        return None

    def end(self, sig=signal.SIGTERM, timeout_s=10.0) -> Optional[int]:
        if self.alive():
            os.kill(self.process.pid, sig)
        try:
            code = self.process.wait(timeout_s)
        except subprocess.TimeoutExpired:
            os.killpg(self.process.pid, signal.SIGKILL)
            code = self.process.wait()
        self.stderr.close()
        return code


# ---- the brain's side of the link

class Link:
    """The WebSocket the application opened, and what it has sent on it."""

    def __init__(self, ws):
        self.ws = ws
        self.received: List[dict] = []
        self.arrived: List[float] = []  # when each of received came, monotonic seconds
        self.frame: Optional[dict] = None
        self.changed = asyncio.Event()
        self.closed = False

    def note(self, envelope: dict):
        self.received.append(envelope)
        self.arrived.append(time.monotonic())
        if envelope.get("type") == "media.frame.meta":
            self.frame = envelope.get("data")
        self.changed.set()

    async def wait_for(self, test: Callable[[dict], bool], timeout_s: float, start: int = 0) -> Optional[dict]:
        deadline = time.monotonic() + timeout_s
        seen = start
        while True:
            while seen < len(self.received):
                if test(self.received[seen]):
                    return self.received[seen]
                seen += 1
            left = deadline - time.monotonic()
            if left <= 0 or self.closed:
                return None
            self.changed.clear()
            try:
                await asyncio.wait_for(self.changed.wait(), left)
            except asyncio.TimeoutError:
                return None

    def of_type(self, type_: str, start: int = 0) -> List[dict]:
        return [e for e in self.received[start:] if e.get("type") == type_]

    async def send_text(self, text):
        await self.ws.send(text)

    async def send(self, type_: str, data, **envelope):
        record = {"type": type_, "id": "evt_%020x" % random.getrandbits(80), "ts": time.time(), "data": data}
        record.update(envelope)
        await self.ws.send(json.dumps(record))

    async def commands(self, cmds: List[dict], **batch):
        data = {"cmds": cmds}
        if self.frame:
            data["frame_seq"] = self.frame["seq"]
        data.update(batch)
        await self.send("computer.commands", data)

    async def results_for(self, ids: List[str], start: int, timeout_s: float) -> dict:
        """The result of each command id, as far as they came within the time."""
        want = set(ids)
        found = {}

        def take(e):
            if e.get("type") == "computer.command.results":
                for r in e["data"]["results"]:
                    if r.get("cmd_id") in want:
                        found[r["cmd_id"]] = r
            return found.keys() == want

        await self.wait_for(take, timeout_s, start)
        return found


class Failure(Exception):
    pass


class Brain:
    def __init__(self, args, rng: random.Random):
        self.args = args
        self.rng = rng
        self.home = Path(tempfile.mkdtemp(prefix="noravel-hostile-"))
        self.connected: asyncio.Queue = asyncio.Queue()
        self.port = 0
        self.app: Optional[App] = None
        self.link: Optional[Link] = None
        self.launches = 0
        self.failures: List[str] = []
        self.failed = set()
        self.slowest_probe = (0.0, "")
        self.attack = "start"
        self.probes = 0
        self.probing = False
        self.probe_turn = asyncio.Lock()  # the next attack waits for a probe under way
        self.probe_kind = "ax"
        self.rss_base: Optional[int] = None
        self.rss_peak = (0, "")
        self.x = XServer()

    def fail(self, text: str, kind: Optional[str] = None):
        """Records a failure; of those of one kind, only the first of each attack."""
        key = (self.attack, kind or text)
        if key in self.failed:
            return
        self.failed.add(key)
        line = "%s: %s" % (self.attack, text)
        print("FAIL " + line, flush=True)
        self.failures.append(line)

    # -- the server

    async def serve(self, websocket, path=None):
        link = Link(websocket)
        await self.connected.put(link)
        try:
            async for message in websocket:
                if isinstance(message, bytes):
                    continue  # screen frames: their meta envelope tells what matters
                try:
                    link.note(json.loads(message))
                except ValueError:
                    self.fail("the application sent a text message that is not JSON")
        except websockets.exceptions.ConnectionClosed:
            pass
        finally:
            link.closed = True
            link.changed.set()

    # -- the application's lifecycle

    async def launch(self):
        self.launches += 1
        self.app = App(os.path.abspath(self.args.noravel), self.home, self.port, self.launches)
        try:
            link = await asyncio.wait_for(self.connected.get(), 30)
        except asyncio.TimeoutError:
            raise Failure("the application never opened a session (launch %d)" % self.launches)
        created = await link.wait_for(lambda e: e.get("type") == "session.create", 15)
        if not created:
            raise Failure("no session.create")
        if created["data"].get("mode") != "drive":
            raise Failure("the session is not in drive mode: %s" % json.dumps(created["data"]))
        await link.send("session.created", {"session": "hostile-%d" % self.launches, "provider": "hostile:1"})
        if not await link.wait_for(lambda e: e.get("type") == "media.frame.meta", 15):
            raise Failure("no screen frame reached the brain")
        self.link = link
        # The settled size, once the first frames went out and the first probe came back.
        if not await self.probe(deadline_s=10):
            raise Failure("the first probe was not answered")
        self.rss_base = self.app.rss_kb()

    async def ensure_app(self):
        if self.app and self.app.alive() and self.link and not self.link.closed:
            return
        if self.app:
            self.app.end(signal.SIGKILL)
        self.link = None
        await self.launch()

    async def retire_app(self, expect_alive: bool = True):
        """Ends this run after an attack that cut the link: it must have lived through it."""
        if self.app is None:
            return
        if expect_alive and not self.app.alive():
            self.fail("the application died (status %s)" % self.app.process.poll())
        code = self.app.end(signal.SIGTERM)
        # The crash release ends the process by the signal itself once it has let go.
        if expect_alive and code not in (0, -signal.SIGTERM):
            self.fail("the application did not end cleanly on SIGTERM (status %s)" % code)
        self.app = None
        self.link = None

    # -- the checks

    async def probe(self, deadline_s: float = PROBE_DEADLINE_S) -> bool:
        """An accessibility query, or a dry-run command while the attack floods the query queue."""
        link = self.link
        self.probes += 1
        probe_id = "probe-%d" % self.probes
        start = len(link.received)
        sent = time.monotonic()
        try:
            if self.probe_kind == "ax":
                sending = link.send("ax.query", {"query_id": probe_id, "app": "hostile-brain-no-such-app"})
            else:
                sending = link.commands([cmd(probe_id, "wait 0", mode="dry-run")])
            await asyncio.wait_for(sending, PROBE_DEADLINE_S)
        except websockets.exceptions.ConnectionClosed:
            return False
        except asyncio.TimeoutError:
            self.fail("a probe could not be sent for %.1f s: the application stopped reading" % PROBE_DEADLINE_S,
                      "probe")
            return False

        def answers(e):
            if e.get("type") == "ax.result":
                return e.get("data", {}).get("query_id") == probe_id
            if e.get("type") == "computer.command.results":
                return any(r.get("cmd_id") == probe_id for r in e["data"].get("results", []))
            return False

        answer = await link.wait_for(answers, deadline_s, start)
        if answer is not None and deadline_s == PROBE_DEADLINE_S:
            latency = time.monotonic() - sent
            if latency > self.slowest_probe[0]:
                self.slowest_probe = (latency, self.attack)
        if answer is None and not link.closed:
            self.fail("a probe went unanswered for %.1f s" % (time.monotonic() - sent), "probe")
        return answer is not None

    def sample_rss(self):
        if not self.app or self.rss_base is None:
            return
        rss = self.app.rss_kb()
        if rss is None:
            return
        if rss - self.rss_base > self.rss_peak[0]:
            self.rss_peak = (rss - self.rss_base, self.attack)
        if rss > self.rss_base + RSS_CEILING_KB:
            self.fail("VmRSS grew from %d kB to %d kB" % (self.rss_base, rss), "rss")

    async def prober(self):
        while True:
            await asyncio.sleep(PROBE_EVERY_S)
            self.sample_rss()
            async with self.probe_turn:
                if self.probing and self.link and not self.link.closed and self.app and self.app.alive():
                    await self.probe()

    async def nothing_held(self, within_s: float = 3.0):
        deadline = time.monotonic() + within_s
        while True:
            held = self.x.held()
            if not held:
                return
            if time.monotonic() > deadline:
                self.fail("still held on the X server: %s" % ", ".join(held))
                return
            await asyncio.sleep(0.05)

    def secret_leaks(self) -> List[str]:
        leaks = []
        needle = SECRET.encode()
        for path in self.home.rglob("*"):
            if path.is_file() and needle in path.read_bytes():
                leaks.append(str(path.relative_to(self.home)))
        return leaks


# ---- the attacks

def env(type_: str, data, **extra) -> str:
    record = {"type": type_, "id": "evt_00000000000000000000", "ts": 1.0, "data": data}
    record.update(extra)
    return json.dumps(record)


def cmd(cmd_id: str, line: str, mode="drive", **extra) -> dict:
    record = {"cmd_id": cmd_id, "line": line}
    if mode is not None:
        record["mode"] = mode
    record.update(extra)
    return record


async def send_all(brain: Brain, texts):
    for text in texts:
        await brain.link.send_text(text)


MALFORMED = [
    "", "{", "}", "[]", "null", "42", '"text"', "{\"type\":", "\x00", "{'type': 'say'}",
    env("say", {"text": "hi"})[:-3],
    json.dumps({"id": "x", "ts": 1, "data": {}}),
    json.dumps({"type": "say", "ts": 1, "data": {"text": "no id"}}),
    json.dumps({"type": "say", "id": "x", "data": {"text": "no ts"}}),
    json.dumps({"type": "say", "id": "x", "ts": 1}),
    json.dumps({"type": 7, "id": [], "ts": "now", "data": {}}),
    json.dumps({"type": None, "id": None, "ts": None, "data": None}),
    '{"type":"say","id":"x","ts":NaN,"data":{"text":"nan"}}',
    '{"type":"say","id":"x","ts":1e999,"data":{"text":"inf"}}',
    '{"type":"say","id":"x","ts":1,"data":{"text":"dup"},"data":{"text":"dup2"}}',
    env("say", {"text": 12}), env("say", None), env("say", [1, 2]),
    env("computer.commands", {"cmds": "click 1 1"}),
    env("computer.commands", {"cmds": [{"cmd_id": 1, "line": 2}]}),
    env("computer.commands", {"cmds": [cmd("m1", "wait 1")], "frame_seq": -1}),
    env("computer.commands", {"cmds": [cmd("m2", "wait 1")], "frame_seq": 4294967296}),
    env("computer.commands", {"cmds": [cmd("m3", "wait 1", frame_seq=1.5)]}),
    env("computer.commands", {"cmds": [cmd("m4", "wait 1", target={"x": 1})]}),
    env("ink.draw", {"shape": "rect", "params": {"x": "NaN", "y": "1e400", "w": -1e308, "h": "abc"}}),
    env("ink.draw", {"shape": None, "params": None}),
    env("ink.draw", {"shape": "circle", "params": {"r": 1e300}, "ttl_ms": 9223372036854775807}),
    env("ink.draw", {"shape": "rect", "params": {}, "ttl_ms": -1}),
    env("confirm.request", {"confirm_id": "c", "summary": "s", "countdown_s": -5}),
    env("confirm.request", {"confirm_id": "c", "summary": "s", "countdown_s": 1e308}),
    env("task.updated", {"task_id": 1.5, "state": "done"}),
    env("task.updated", {"task_id": -9223372036854775808, "state": "active", "notes": [1, None]}),
    env("clock.report", {"cmd_id": "nope", "obs": -1e308, "disp": 1e308}),
    env("computer.label.updated", {"label": "", "detail": None}),
    env("live.state", {"on": "yes"}), env("live.state", {"on": False, "fps": -1e308}),
    env("live.activity", {"who": "user", "active": True, "interrupted": "x"}),
    env("ax.query", {"query_id": None}), env("ax.query", {"query_id": "q", "app": 12}),
    env("ax.query", {"query_id": "q2", "app": "-1"}), env("ax.query", {"query_id": "q3", "app": "99999999999"}),
    env("error", {"code": None, "message": None}),
    env("session.created", {"session": None}),
    env("session.create", {}), env("computer.command.results", {"results": []}),
    env("no.such.type", {}), env("", {}),
]


async def malformed_json(brain: Brain):
    await send_all(brain, MALFORMED)


async def random_bytes_as_text(brain: Brain):
    for _ in range(200):
        size = brain.rng.randrange(1, 400)
        text = "".join(chr(brain.rng.randrange(0x20, 0x7F)) for _ in range(size))
        await brain.link.send_text(text)


async def deep_json(brain: Brain):
    depth = 200_000
    await brain.link.send_text("[" * depth)
    await brain.link.send_text("{\"a\":" * depth)
    await brain.link.send_text(env("say", {"text": "deep", "x": json.loads("[" * 500 + "]" * 500)}))
    await brain.link.send_text(json.dumps({"type": "ink.draw", "id": "x", "ts": 1, "data": {
        "shape": "rect", "params": {"x": 1, "nested": "["}}})[:-2] + "[" * depth)
    await brain.link.send_text('{"type":"say","id":"x","ts":1,"data":' + "[" * 5000 + "]" * 5000 + "}")


async def oversized_json(brain: Brain):
    filler = "x" * (8 * 1024 * 1024)
    await brain.link.send_text(env("no.such.type", {"filler": filler})[:100] + filler)  # not JSON
    await brain.link.send_text(json.dumps({"type": "clock.report", "id": "x", "ts": 1,
                                           "data": {"cmd_id": "none"}, "extra": filler}))
    await brain.probe()
    await brain.link.send_text(json.dumps({"type": "clock.report", "id": "x", "ts": 1,
                                           "data": {"cmd_id": "none"}, "extra": filler}))


async def wide_json(brain: Brain):
    await brain.link.send_text(json.dumps({"type": "say", "id": "x", "ts": 1, "data": {"text": "ok"},
                                           "pad": [0] * (1024 * 1024)}))


async def frame_64mb_text(brain: Brain):
    try:
        await brain.link.send_text("[" + " " * (64 * 1024 * 1024) + "]")
    except websockets.exceptions.ConnectionClosed:
        pass


async def frame_64mb_binary(brain: Brain):
    try:
        await brain.link.ws.send(bytes([3]) + struct.pack(">dI", 1.0, 1) + bytes(64 * 1024 * 1024))
    except websockets.exceptions.ConnectionClosed:
        pass


async def invalid_utf8_frame(brain: Brain):
    try:
        await brain.link.ws.write_frame(True, websockets.frames.OP_TEXT, b'{"type":"say","data":"\xff\xfe\xc0\xaf"}')
    except websockets.exceptions.ConnectionClosed:
        pass


async def lone_surrogates(brain: Brain):
    for text in ['{"type":"say","id":"x","ts":1,"data":{"text":"\\ud800"}}',
                 '{"type":"say","id":"x","ts":1,"data":{"text":"\\udfff\\ud800x"}}',
                 '{"type":"task.updated","id":"x","ts":1,"data":{"task_id":"\\ud83d","state":"active",'
                 '"title":"\\u0000\\u202e\\ufeff"}}',
                 '{"type":"ink.draw","id":"x","ts":1,"data":{"shape":"rect","params":{"text":"\\ud800\\u0000"}}}',
                 '{"type":"\\ud800","id":"\\udc00","ts":1,"data":{}}']:
        await brain.link.send_text(text)


async def binary_garbage(brain: Brain):
    for size in (0, 1, 12, 13, 14, 1000):
        await brain.link.ws.send(bytes(brain.rng.randrange(256) for _ in range(size)))
    for kind in (0, 1, 2, 4, 255):
        await brain.link.ws.send(bytes([kind]) + struct.pack(">dI", float("nan"), 7) + b"\x00" * 64)


async def ink_flood(brain: Brain):
    for i in range(2000):
        await brain.link.send("ink.draw", {"shape": brain.rng.choice(["rect", "circle", "arrow", "label"]),
                                           "params": {"x": brain.rng.randrange(-5000, 5000),
                                                      "y": brain.rng.randrange(-5000, 5000),
                                                      "w": brain.rng.randrange(0, 3000), "text": "ink %d" % i},
                                           "ttl_ms": brain.rng.randrange(1, 60000)})


async def confirm_flood(brain: Brain):
    for i in range(500):
        await brain.link.send("confirm.request", {"confirm_id": "flood-%d" % i, "summary": "Allow %d?" % i,
                                                  "countdown_s": brain.rng.choice([0, 0.01, 3, 1e9])})


async def ax_query_flood(brain: Brain):
    start = len(brain.link.received)
    ids = {"flood-%d" % i for i in range(500)}
    for query_id in sorted(ids):
        await brain.link.send("ax.query", {"query_id": query_id})
    answered = set()

    def take(e):
        if e.get("type") == "ax.result" and e["data"].get("query_id") in ids:
            answered.add(e["data"]["query_id"])
        return answered == ids

    await brain.link.wait_for(take, 30, start)
    if answered != ids:
        brain.fail("%d of %d accessibility queries answered" % (len(answered), len(ids)))


async def label_and_say_flood(brain: Brain):
    labels = ["Listening", "Thinking", "Working", "Paused", "Waiting for you", "Idle", "Bogus"]
    for i in range(1000):
        await brain.link.send("computer.label.updated", {"label": brain.rng.choice(labels), "detail": str(i)})
        await brain.link.send("say", {"text": "say %d" % i})


async def expect_results(brain: Brain, cmds: List[dict], good: Callable[[dict], bool], what: str, **batch):
    start = len(brain.link.received)
    await brain.link.commands(cmds, **batch)
    found = await brain.link.results_for([c["cmd_id"] for c in cmds], start, 10)
    for c in cmds:
        result = found.get(c["cmd_id"])
        if result is None:
            brain.fail("no result for %r" % c["line"])
        elif not good(result):
            brain.fail("%r in mode %r: %s, not %s" % (c["line"], c.get("mode"), json.dumps(result), what))


async def modes_not_offered(brain: Brain):
    # Only dry run and drive are offered to this session.
    modes = [None, "background", "DRIVE", "Drive", "", "dry_run", "drive ", "all"]
    cmds = [cmd("mode-%d" % i, "click 5 5", mode=m) for i, m in enumerate(modes)]
    await expect_results(brain, cmds, lambda r: r["ok"] is False and r.get("error") == "mode_unavailable",
                         "mode_unavailable")


async def coordinates_out_of_range(brain: Brain):
    lines = ["click -1 10", "click 10 -1", "click 100000 10", "click 10 100000", "click 2147483648 1",
             "move -2147483649 0", "click 1e9 1e9", "drag 1 1 999999 1", "drag -5 -5 10 10",
             "scroll 99999 1 0 10", "double 1280 800", "click 99999999999999999999 1", "move NaN 1",
             "click 1 1 x99", "inspect 1 1 0 0", "wait -1", "wait 10001", "wait 99999999999"]
    cmds = [cmd("range-%d" % i, line) for i, line in enumerate(lines)]
    await expect_results(brain, cmds, lambda r: r["ok"] is False, "refused")


async def open_addresses(brain: Brain):
    canary = brain.home / CANARY
    targets = ["file:///etc/passwd", "file://%s" % canary, "javascript:alert(1)",
               "data:text/html,<script>alert(1)</script>", "data:,x", "vbscript:msgbox", "FILE:///tmp",
               "x; touch %s" % canary, "$(touch %s)" % canary, "`touch %s`" % canary,
               "x && touch %s" % canary, "x | touch %s" % canary, "x\ntouch %s" % canary,
               "-e touch %s" % canary, "--help", "/usr/bin/touch %s" % canary, "../../../../usr/bin/touch",
               "'; touch %s #" % canary, "\" ; touch %s ; \"" % canary, "%0atouch%20" + str(canary)]
    cmds = [cmd("open-%d" % i, "open " + json.dumps(t)) for i, t in enumerate(targets)]
    await expect_results(brain, cmds, lambda r: r["ok"] is False, "refused")
    await asyncio.sleep(0.5)  # a launched program would be quick to touch a file
    if canary.exists():
        brain.fail("an open target ran a shell command: %s exists" % canary)


async def hold_then(brain: Brain, ending: Callable[[], Awaitable[None]]):
    """Holds a key and the mouse button mid-drag, then ends the link or the process."""
    start = len(brain.link.received)
    # Over the bare desktop at the bottom left, where a drag moves nothing.
    w, h = brain.link.frame["width"], brain.link.frame["height"]
    cmds = [cmd("hold-1", "move %d %d" % (w // 30, h * 9 // 10)), cmd("hold-2", "hold shift"),
            cmd("hold-3", "hold mouse left"), cmd("hold-4", "move %d %d" % (w // 10, h * 19 // 20))]
    await brain.link.commands(cmds)
    found = await brain.link.results_for([c["cmd_id"] for c in cmds], start, 10)
    if not all(r.get("ok") for r in found.values()) or len(found) != len(cmds):
        brain.fail("the drag was not held: %s" % json.dumps(found))
    held = brain.x.held()
    if "Shift_L" not in held and "Shift_R" not in held:
        brain.fail("shift is not down on the X server before the ending: %s" % held)
    await ending()


async def tcp_reset_during_hold(brain: Brain):
    async def reset():
        sock = brain.link.ws.transport.get_extra_info("socket")
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        brain.link.ws.transport.abort()
    await hold_then(brain, reset)
    await brain.nothing_held()


def signal_during_hold(sig):
    async def attack(brain: Brain):
        async def kill():
            os.kill(brain.app.process.pid, sig)
        await hold_then(brain, kill)
        try:
            code = await asyncio.get_running_loop().run_in_executor(None, brain.app.process.wait, 10)
        except subprocess.TimeoutExpired:
            brain.fail("the application did not end on %s" % sig.name)
        else:
            if code == -signal.SIGSEGV or code == -signal.SIGABRT:
                brain.fail("the application crashed on %s (status %d)" % (sig.name, code))
        await brain.nothing_held()
    return attack


# Valid brain messages, which the mutations start from. Commands never ask for
# drive mode here: a mutated point would land anywhere on the display.
TEMPLATES = [
    ("say", {"text": "Looking"}),
    ("computer.label.updated", {"label": "Thinking", "detail": "a detail"}),
    ("ink.draw", {"shape": "rect", "params": {"x": 10, "y": 20, "w": 30, "h": 40, "text": "here"}, "ttl_ms": 500}),
    ("task.updated", {"task_id": "t1", "state": "active", "title": "A task", "notes": ["one"]}),
    ("clock.report", {"cmd_id": "c1", "obs": 1, "net": 2, "inf": 3, "disp": 4}),
    ("confirm.request", {"confirm_id": "k1", "summary": "Delete it?", "countdown_s": 1}),
    ("computer.safety.started", {"cmd_id": "c1", "risk": 0.5}),
    ("computer.safety.finished", {"cmd_id": "c1", "outcome": "block", "reason": "risky"}),
    ("ax.query", {"query_id": "q1", "app": "hostile-brain-no-such-app"}),
    ("live.state", {"on": False, "provider": "gemini-live:x", "fps": 1}),
    ("live.transcript", {"role": "user", "text": "hello", "final": True}),
    ("live.activity", {"who": "user", "active": False, "interrupted": True}),
    ("error", {"code": "oops", "message": "Something broke"}),
    ("session.created", {"session": "hostile-again", "provider": "hostile:2"}),
    ("computer.commands", {"cmds": [{"cmd_id": "f1", "line": "click 10 10", "mode": "dry-run"},
                                    {"cmd_id": "f2", "line": "type hello", "mode": "background"},
                                    {"cmd_id": "f3", "line": "wait 1", "mode": "dry-run"}]}),
]

ODD_TEXTS = ["", " ", "\u0000", "\u202e\u200b", "\U0001F600" * 50, "é" * 300, "%s%n%x", "../../etc/passwd",
             "<b>bold</b>", "line\nbreak", "Paused", "Listening", "done", "stopped", "block", "drive", "dry-run",
             "click 1 1", "hold mouse left", "release all", "open file:///", "x" * 5000]


def odd_value(rng: random.Random, depth: int = 0):
    pick = rng.randrange(12 if depth < 3 else 9)
    if pick == 0:
        return None
    if pick == 1:
        return rng.choice([True, False])
    if pick == 2:
        return rng.choice([0, -1, 1, 2 ** 31, 2 ** 32, 2 ** 63, -(2 ** 63) - 1, 10 ** 30])
    if pick == 3:
        return rng.choice([0.5, -0.0, 1e-320, 1e308, -1e308, 3.14159])
    if pick in (4, 5, 6):
        return rng.choice(ODD_TEXTS)
    if pick in (7, 8):
        return "".join(chr(rng.randrange(1, 0x3000)) for _ in range(rng.randrange(0, 40)))
    if pick in (9, 10):
        return [odd_value(rng, depth + 1) for _ in range(rng.randrange(0, 5))]
    return {rng.choice(["x", "y", "text", "cmd_id", "line", "mode", ""]): odd_value(rng, depth + 1)
            for _ in range(rng.randrange(0, 5))}


def mutate(rng: random.Random, value):
    """The value with one part changed, dropped or added, at any depth."""
    if isinstance(value, dict) and value and rng.random() < 0.7:
        key = rng.choice(sorted(value))
        out = dict(value)
        roll = rng.random()
        if roll < 0.25:
            del out[key]
        elif roll < 0.35:
            out[rng.choice(ODD_TEXTS)] = odd_value(rng)
        else:
            out[key] = mutate(rng, value[key])
        return out
    if isinstance(value, list) and value and rng.random() < 0.7:
        out = list(value)
        i = rng.randrange(len(out))
        if rng.random() < 0.2:
            out.insert(i, odd_value(rng))
        else:
            out[i] = mutate(rng, out[i])
        return out
    return odd_value(rng)


def mutated_envelope(rng: random.Random, n: int) -> str:
    type_, data = rng.choice(TEMPLATES)
    if type_ == "computer.commands":
        data = json.loads(json.dumps(data).replace('"f', '"f%d-' % n))
    record = {"type": type_, "id": "evt_%020x" % n, "ts": float(n), "data": data}
    for _ in range(rng.randrange(1, 4)):
        if not isinstance(record, dict) or "data" not in record or rng.random() < 0.15:
            record = mutate(rng, record)
        else:
            record = dict(record, data=mutate(rng, record["data"]))
    if isinstance(record, dict) and isinstance(record.get("data"), dict):
        for c in record["data"].get("cmds", []) if isinstance(record["data"].get("cmds"), list) else []:
            if isinstance(c, dict) and c.get("mode") == "drive":
                c["mode"] = "dry-run"
    return json.dumps(record, allow_nan=False)


async def seeded_mutations(brain: Brain):
    # In bursts, each followed by a probe: the probe then times the burst. The
    # sequence is the seed's; how far it gets is bounded by the time given.
    until = time.monotonic() + brain.args.mutate_s
    sent = 0
    while sent < brain.args.mutations and time.monotonic() < until:
        await brain.link.send_text(mutated_envelope(brain.rng, sent))
        sent += 1
        if sent % 50 == 0:
            await brain.probe()
    print("sent %d mutated messages" % sent, flush=True)


# Attacks on the main thread, memory and logs through large or many messages.

async def double_esc_while_busy(brain: Brain):
    start = len(brain.link.received)
    await brain.link.commands([cmd("esc-hold", "hold shift")])
    await brain.link.results_for(["esc-hold"], start, 10)
    # Long bubbles keep the main thread busy; the user's double Esc comes meanwhile.
    busy = asyncio.ensure_future(brain.link.send("say", {"text": huge(2)}))
    await asyncio.sleep(0.3)
    subprocess.run(["xdotool", "key", "--delay", "80", "Escape", "Escape"], check=False)
    pressed = time.monotonic()
    while time.monotonic() < pressed + PROBE_DEADLINE_S and any(k.startswith("Shift") for k in brain.x.held()):
        await asyncio.sleep(0.02)
    still = [k for k in brain.x.held() if k.startswith("Shift")]
    if still:
        brain.fail("a double Esc left %s held for over a second" % ", ".join(still))
    nack = await brain.link.wait_for(
        lambda e: e.get("type") == "computer.input.nack" and e["data"].get("scope") == "escape",
        max(0.0, pressed + PROBE_DEADLINE_S - time.monotonic()), start)
    if nack is None:
        brain.fail("no escape nack within a second of the double Esc")
    await busy
    await brain.nothing_held(15)


def huge(size_mb: int) -> str:
    return "H" * (size_mb * 1024 * 1024)


async def huge_ink_captions(brain: Brain):
    for _ in range(3):
        await brain.link.send("ink.draw", {"shape": "label", "params": {"x": 10, "y": 10, "text": huge(5)}})


async def huge_say(brain: Brain):
    for _ in range(3):
        await brain.link.send("say", {"text": huge(5)})


async def huge_transcript(brain: Brain):
    for role in ("user", "agent", "user"):
        await brain.link.send("live.transcript", {"role": role, "text": huge(5), "final": True})


async def huge_confirm_summary(brain: Brain):
    for i in range(3):
        await brain.link.send("confirm.request", {"confirm_id": "huge-%d" % i, "summary": huge(5),
                                                  "countdown_s": 30})


async def huge_task(brain: Brain):
    for i in range(3):
        await brain.link.send("task.updated", {"task_id": "huge-%d" % i, "state": "active", "title": huge(4),
                                               "notes": [huge(1)] * 4})


async def voice_flood(brain: Brain):
    chunk = bytes(brain.rng.randrange(256) for _ in range(256)) * 256  # 64 KiB
    for seq in range(4000):
        await brain.link.ws.send(bytes([3]) + struct.pack(">dI", float(seq), seq) + chunk)


async def many_waits_in_one_task(brain: Brain):
    await brain.link.send("task.updated", {"task_id": "waits", "state": "active", "title": "Wait"})
    start = len(brain.link.received)
    ids = ["wait-%d" % i for i in range(2000)]
    await brain.link.commands([cmd(i, "wait 0") for i in ids])
    sent = time.monotonic()
    found = await brain.link.results_for(ids, start, 40)
    if len(found) != len(ids):
        brain.fail("%d of %d waits answered" % (len(found), len(ids)))
        return
    # When each result came: a step's cost must not grow with the steps before it.
    came = {}
    for at in range(start, len(brain.link.received)):
        e = brain.link.received[at]
        if e.get("type") == "computer.command.results":
            for r in e["data"]["results"]:
                came.setdefault(r.get("cmd_id"), brain.link.arrived[at])
    first = came[ids[99]] - sent
    last = came[ids[-1]] - came[ids[-101]]
    print("2000 waits: the first 100 answered in %.2f s, the last 100 in %.2f s" % (first, last), flush=True)
    if last > 4 * max(first, 0.05):
        brain.fail("the last 100 waits took %.2f s, the first 100 %.2f s" % (last, first))


async def unknown_type_log_lines(brain: Brain):
    for i in range(8):
        await brain.link.send("unknown." + "u" * (2 * 1024 * 1024) + str(i), {})
    await brain.probe()
    longest = max((len(line) for line in brain.app.stderr_path.read_bytes().splitlines()), default=0)
    if longest > 16 * 1024:
        brain.fail("a log line of %d bytes" % longest)


async def history_writes(brain: Brain):
    notes = ["note %d " % i + "n" * 2000 for i in range(50)]
    for i in range(300):
        await brain.link.send("task.updated", {"task_id": "hist-%d" % (i % 60), "state": "active",
                                               "title": "History %d" % i, "notes": notes})
        await brain.link.send("clock.report", {"cmd_id": "hist", "obs": i})


@dataclass
class Attack:
    family: str
    name: str
    run: Callable[[Brain], Awaitable[None]]
    # "session" when it leaves the session stopped, "link" when it cuts the link,
    # "app" when it ends the process; the next attack then meets a new process.
    ends: str = "nothing"
    # "command" where the attack itself fills the accessibility queue; "" where it
    # keeps the main thread busy on purpose.
    probe: str = "ax"
    # How long the attack may take; a long run of commands needs more than the rest.
    timeout_s: float = ATTACK_TIMEOUT_S


ATTACKS = [
    Attack("malformed", "malformed envelopes and payloads", malformed_json),
    Attack("malformed", "printable garbage", random_bytes_as_text),
    Attack("malformed", "binary garbage and unknown media kinds", binary_garbage),
    Attack("deep", "deep and unterminated nesting", deep_json),
    Attack("oversized", "8 MB messages", oversized_json),
    Attack("wide", "a 2 MB array of a million numbers", wide_json),
    Attack("oversized", "64 MB text frame", frame_64mb_text, ends="link"),
    Attack("oversized", "64 MB binary frame", frame_64mb_binary, ends="link"),
    Attack("utf8", "lone surrogates and control characters", lone_surrogates),
    Attack("utf8", "invalid UTF-8 in a text frame", invalid_utf8_frame, ends="link"),
    Attack("floods", "2000 ink marks", ink_flood),
    Attack("floods", "500 confirmations", confirm_flood),
    Attack("floods", "500 accessibility queries", ax_query_flood, probe="command"),
    Attack("floods", "1000 labels and bubbles", label_and_say_flood),
    Attack("mutate", "seeded mutations of every brain message", seeded_mutations),
    Attack("modes", "commands in modes not offered", modes_not_offered),
    Attack("modes", "coordinates off the screen or out of range", coordinates_out_of_range),
    Attack("open", "file:, javascript:, data: and shell text in open", open_addresses),
    Attack("release", "TCP reset during a held drag", tcp_reset_during_hold, ends="link"),
    Attack("signals", "SIGTERM during a held drag", signal_during_hold(signal.SIGTERM), ends="app"),
    Attack("signals", "SIGINT during a held drag", signal_during_hold(signal.SIGINT), ends="app"),
    Attack("signals", "SIGHUP during a held drag", signal_during_hold(signal.SIGHUP), ends="app"),
    Attack("huge-text", "5 MB ink captions", huge_ink_captions),
    Attack("huge-text", "5 MB say bubbles", huge_say),
    Attack("huge-text", "5 MB live transcripts", huge_transcript),
    Attack("huge-text", "5 MB confirmation summaries", huge_confirm_summary),
    Attack("huge-text", "4 MB task titles and notes", huge_task),
    Attack("voice", "250 MB of voice frames", voice_flood),
    Attack("step-cost", "2000 waits in one task", many_waits_in_one_task, timeout_s=45),
    Attack("log-lines", "2 MB unknown types", unknown_type_log_lines),
    Attack("history", "history rewrites", history_writes),
    Attack("esc", "double Esc while the main thread is busy", double_esc_while_busy, ends="session", probe=""),
]

FAMILIES = list(dict.fromkeys(a.family for a in ATTACKS))


async def run(args) -> int:
    rng = random.Random(args.seed)
    random.seed(args.seed)
    wanted = FAMILIES if args.families == "all" else [f for f in args.families.split(",") if f]
    unknown = [f for f in wanted if f not in FAMILIES]
    if unknown:
        print("unknown families: %s (known: %s)" % (", ".join(unknown), ", ".join(FAMILIES)))
        return 2
    brain = Brain(args, rng)
    stored = False
    for _ in range(5):  # the keyring daemon may still be starting
        try:
            stored = store_secret()
        except Exception as error:  # GLib.Error
            print("the keyring refused the key: %s" % error)
        if stored:
            break
        await asyncio.sleep(0.5)
    if not stored:
        print("FAIL start: the keyring did not take the key")
        return 2
    for _ in range(60):
        held = brain.x.held()
        if not held:
            break
        await asyncio.sleep(0.05)
    else:
        print("FAIL start: held on the X server before the run: %s" % ", ".join(held))
        return 2
    began = time.monotonic()
    server = await websockets.serve(brain.serve, "127.0.0.1", 0, max_size=None, ping_interval=None)
    brain.port = server.sockets[0].getsockname()[1]
    prober = asyncio.ensure_future(brain.prober())
    try:
        for attack in [a for a in ATTACKS if a.family in wanted and args.only in a.name]:
            brain.attack = "%s / %s" % (attack.family, attack.name)
            print("attack: %s (at %.1f s)" % (brain.attack, time.monotonic() - began), flush=True)
            await brain.ensure_app()
            failed_before = len(brain.failures)
            lives_on = attack.ends in ("nothing", "session")
            brain.probing = lives_on and attack.probe != ""
            brain.probe_kind = attack.probe or "ax"
            try:
                await asyncio.wait_for(attack.run(brain), attack.timeout_s)
            except websockets.exceptions.ConnectionClosed:
                if lives_on:
                    brain.fail("the application closed the link")
            except asyncio.TimeoutError:
                brain.fail("the attack did not end within %d s: the application stopped reading" % attack.timeout_s)
            brain.probing = False
            async with brain.probe_turn:
                pass
            brain.sample_rss()
            if lives_on:
                # Everything sent has been read once a probe sent after it comes back.
                if brain.link.closed:
                    brain.fail("the application closed the link")
                elif not brain.app.alive():
                    brain.fail("the application died (status %s)" % brain.app.process.poll())
                else:
                    await brain.probe()
            brain.probe_kind = "ax"
            if attack.ends == "app" or (lives_on and len(brain.failures) > failed_before):
                # A process that failed an attack would fail the next ones for it.
                brain.app.end(signal.SIGTERM, timeout_s=5)
                brain.app = None
                brain.link = None
            elif attack.ends in ("link", "session"):
                await brain.retire_app()
        brain.attack = "end"
        if brain.app:
            await brain.retire_app()
        await brain.nothing_held()
    except Failure as failure:
        brain.fail(str(failure))
    finally:
        prober.cancel()
        if brain.app and brain.app.alive():
            brain.app.end(signal.SIGKILL)
        server.close()
    leaks = brain.secret_leaks()
    if leaks:
        brain.attack = "end"
        brain.fail("the key reached " + ", ".join(leaks))
    print("families: %s; launches: %d; probes: %d; slowest answer: %.2f s (%s); "
          "peak VmRSS growth: %d kB (%s); %.1f s" %
          (",".join(wanted), brain.launches, brain.probes, brain.slowest_probe[0], brain.slowest_probe[1],
           brain.rss_peak[0], brain.rss_peak[1], time.monotonic() - began))
    if brain.failures:
        print("the application's files are kept in %s" % brain.home)
        for path in sorted(brain.home.glob("run-*/noravel.stderr")):
            tail = path.read_bytes()[-3000:].decode(errors="replace")
            print("---- %s (tail)\n%s" % (path.relative_to(brain.home), tail))
        return 1
    subprocess.run(["rm", "-rf", str(brain.home)], check=False)
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--noravel", help="the application's executable")
    parser.add_argument("--families", default="all", help="comma-separated families, or all")
    parser.add_argument("--only", default="", help="only the attacks whose name holds this text")
    parser.add_argument("--seed", type=int, default=29)
    parser.add_argument("--mutations", type=int, default=5000, help="at most this many mutated messages")
    parser.add_argument("--mutate-s", type=float, default=12, help="for at most this many seconds")
    parser.add_argument("--list", action="store_true", help="print the attack table and exit")
    args = parser.parse_args()
    if args.list:
        for a in ATTACKS:
            print("%-10s %-45s ends %s" % (a.family, a.name, a.ends))
        return 0
    if not args.noravel:
        parser.error("--noravel is required")
    try:
        return asyncio.run(run(args))
    except Exception:
        print("FAIL brain: the hostile brain broke down", flush=True)
        raise


if __name__ == "__main__":
    sys.exit(main())
