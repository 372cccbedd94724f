"""Envelopes and media frames as they travel on the session WebSocket."""

import json
import math
import struct
import uuid
from dataclasses import dataclass
from typing import Any, Optional

MEDIA_HEADER = struct.Struct(">BdI")
MEDIA_KINDS = {1: "jpeg", 2: "pcm16", 3: "voice"}


def new_id() -> str:
    return "evt_" + uuid.uuid4().hex[:20]


@dataclass
class Envelope:
    type: str
    id: str
    ts: float
    data: Any
    session: Optional[str] = None

    def encoded(self) -> str:
        obj = {"type": self.type, "id": self.id, "ts": _number(self.ts), "data": self.data}
        if self.session is not None:
            obj["session"] = self.session
        return json.dumps(obj, sort_keys=True, separators=(",", ":"), ensure_ascii=False, allow_nan=False)


def _number(value: float) -> Any:
    if isinstance(value, float) and math.isfinite(value) and value.is_integer() and abs(value) < 1e15:
        return int(value)
    return value


def decode_envelope(text: str) -> Optional[Envelope]:
    """The envelope a text message holds, or None when it holds none."""
    try:
        obj = json.loads(text)
    except (ValueError, TypeError):
        return None
    if not isinstance(obj, dict) or "data" not in obj:
        return None
    kind, ident, ts, session = obj.get("type"), obj.get("id"), obj.get("ts"), obj.get("session")
    if not isinstance(kind, str) or not isinstance(ident, str):
        return None
    if isinstance(ts, bool) or not isinstance(ts, (int, float)):
        return None
    if session is not None and not isinstance(session, str):
        return None
    return Envelope(type=kind, id=ident, ts=float(ts), data=obj["data"], session=session)


@dataclass
class MediaFrame:
    kind: int
    ts: float
    seq: int
    payload: bytes

    def encoded(self) -> bytes:
        return MEDIA_HEADER.pack(self.kind, self.ts, self.seq) + self.payload


def decode_media(data: bytes) -> Optional[MediaFrame]:
    if len(data) < MEDIA_HEADER.size or data[0] not in MEDIA_KINDS:
        return None
    kind, ts, seq = MEDIA_HEADER.unpack_from(data)
    return MediaFrame(kind=kind, ts=ts, seq=seq, payload=bytes(data[MEDIA_HEADER.size:]))
