"""The WebSocket side: one DemoSession per connection on the path /v1/session."""

import asyncio
import http
import signal
import sys

import websockets
import websockets.exceptions

from .demo import DemoSession
from .wire import decode_envelope

SESSION_PATH = "/v1/session"
MAX_MESSAGE_BYTES = 16 * 1024 * 1024


async def _only_session_path(path, request_headers):
    if path.split("?", 1)[0] != SESSION_PATH:
        return http.HTTPStatus.NOT_FOUND, [], b"not found\n"
    return None


def _handler(provider: str):
    async def handle(websocket):
        session = DemoSession(provider)
        try:
            async for message in websocket:
                if isinstance(message, bytes):
                    continue  # frames and audio: the script does not look at them
                envelope = decode_envelope(message)
                if envelope is None:
                    continue
                for reply in session.handle(envelope):
                    await websocket.send(reply.encoded())
        except websockets.exceptions.ConnectionClosed:
            pass  # the client went away; its session ends with it

    return handle


async def serve(host: str, port: int, provider: str) -> None:
    loop = asyncio.get_running_loop()
    stop = loop.create_future()
    for signum in (signal.SIGTERM, signal.SIGINT):
        loop.add_signal_handler(signum, lambda: stop.done() or stop.set_result(None))
    async with websockets.serve(_handler(provider), host, port, process_request=_only_session_path,
                                max_size=MAX_MESSAGE_BYTES, ping_interval=None):
        print("taluvar: serving %s on ws://%s:%d%s" % (provider, _bracketed(host), port, SESSION_PATH),
              file=sys.stderr, flush=True)
        await stop
    print("taluvar: stopped", file=sys.stderr, flush=True)


def _bracketed(host: str) -> str:
    return "[%s]" % host if ":" in host else host
