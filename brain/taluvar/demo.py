"""The scripted Demo provider: one short dry-run task for every request.

DemoSession is free of input and output: it takes each decoded message from the
client and returns the envelopes to send back, so the script can be tested
without a socket.
"""

import time
import uuid
from typing import Callable, Dict, List, Optional

from .wire import Envelope, new_id

DEFAULT_FRAME = (1280, 800)


class DemoSession:
    def __init__(self, provider: str, clock: Callable[[], float] = time.monotonic):
        self.provider = provider
        self._clock = clock
        self._started = clock()
        self.session: Optional[str] = None
        self.frame_seq: Optional[int] = None
        self.frame_size = DEFAULT_FRAME
        self._task: Optional[Dict] = None

    # What the client sent -------------------------------------------------

    def handle(self, message: Envelope) -> List[Envelope]:
        handler = {
            "session.create": self._on_create,
            "media.frame.meta": self._on_frame_meta,
            "input.text.append": self._on_text,
            "computer.command.results": self._on_results,
            "computer.input.nack": self._on_nack,
        }.get(message.type)
        if handler is None or not isinstance(message.data, dict):
            return []
        if message.type != "session.create" and self.session is None:
            return []
        return handler(message.data)

    @property
    def task_running(self) -> bool:
        return self._task is not None

    # Handlers -------------------------------------------------------------

    def _on_create(self, data: Dict) -> List[Envelope]:
        if self.session is None:
            self.session = "ses_" + uuid.uuid4().hex[:16]
        return [self._envelope("session.created", {
            "session": self.session,
            "brain": "taluvar-demo",
            "provider": self.provider,
            "decider": "script",
        })]

    def _on_frame_meta(self, data: Dict) -> List[Envelope]:
        seq, width, height = data.get("seq"), data.get("width"), data.get("height")
        if _whole(seq) and _whole(width) and _whole(height) and width > 0 and height > 0:
            self.frame_seq = seq
            self.frame_size = (width, height)
        return []

    def _on_text(self, data: Dict) -> List[Envelope]:
        text = data.get("text")
        if not isinstance(text, str) or self._task is not None:
            return []
        # The client keeps tasks by id across sessions and brain restarts.
        task_id = "task_" + uuid.uuid4().hex[:16]
        # Whole: the client shortens a title to the room it has, once.
        title = text.strip() or "Demo task"
        width, height = self.frame_size
        cx, cy = width // 2, height // 2
        bx, by = width // 3, height // 3
        lines = [
            "move %d %d" % (cx, cy),
            "click %d %d" % (bx, by),
            "type 'hello from the demo'",
            "wait 200",
        ]
        cmds = []
        for index, line in enumerate(lines, start=1):
            cmd = {"cmd_id": "%s_cmd_%d" % (task_id, index), "line": line, "mode": "dry-run"}
            if self.frame_seq is not None:
                cmd["frame_seq"] = self.frame_seq
            cmds.append(cmd)
        batch = {"cmds": cmds, "turn": task_id + "_turn_1"}
        if self.frame_seq is not None:
            batch["frame_seq"] = self.frame_seq
        self._task = {
            "task_id": task_id,
            "title": title,
            "pending": [c["cmd_id"] for c in cmds],
            # Each result's time runs from the one before it; the first from when the batch went out.
            "last_result_ms": self._clock_ms(),
        }
        return [
            self._task_update("active", ["Scripted demo: nothing is really clicked or typed"]),
            self._envelope("computer.label.updated", {"label": "Thinking"}),
            self._envelope("say", {"text": "This is the demo brain. I'll show you what a task looks like."}),
            self._envelope("computer.label.updated", {"label": "Working", "detail": "Trying a few dry-run steps"}),
            self._envelope("ink.draw", {
                "shape": "circle",
                "params": {"x": cx - 30, "y": cy - 30, "r": 30, "text": "here"},
                "ttl_ms": 1500,
            }),
            self._envelope("computer.commands", batch),
        ]

    def _on_results(self, data: Dict) -> List[Envelope]:
        results = data.get("results")
        if self._task is None or not isinstance(results, list):
            return []
        out = []
        now_ms = self._clock_ms()
        for result in results:
            cmd_id = result.get("cmd_id") if isinstance(result, dict) else None
            if cmd_id not in self._task["pending"]:
                continue
            self._task["pending"].remove(cmd_id)
            own_ms = round(now_ms - self._task["last_result_ms"], 1)
            self._task["last_result_ms"] = now_ms
            out.append(self._envelope("clock.report", {"cmd_id": cmd_id, "inf": 0, "net": own_ms}))
        if not self._task["pending"]:
            out.append(self._task_update("done", ["Finished the scripted steps"]))
            out.append(self._envelope("computer.label.updated", {"label": "Idle"}))
            self._task = None
        return out

    def _on_nack(self, data: Dict) -> List[Envelope]:
        if self._task is None:
            return []
        out = [
            self._task_update("stopped", ["Stopped by you"]),
            self._envelope("computer.label.updated", {"label": "Idle"}),
        ]
        self._task = None
        return out

    # Building -------------------------------------------------------------

    def _clock_ms(self) -> float:
        # Rounded once, so the steps' figures add up to the whole batch's time.
        return round(self._clock() * 1000.0, 1)

    def _task_update(self, state: str, notes: List[str]) -> Envelope:
        return self._envelope("task.updated", {
            "task_id": self._task["task_id"],
            "state": state,
            "title": self._task["title"],
            "notes": notes,
        })

    def _envelope(self, kind: str, data: Dict) -> Envelope:
        return Envelope(type=kind, id=new_id(), ts=round(self._clock() - self._started, 6), data=data,
                        session=self.session)


def _whole(value) -> bool:
    return isinstance(value, int) and not isinstance(value, bool) and value >= 0
