"""A brain for the end-to-end tests, played by the test itself.

It serves one WebSocket session on a free port of the loopback interface and
prints one JSON line for everything that happens: {"port": N} once it
listens, {"event": "connected"}, {"text": ENVELOPE} for each text message,
{"binary": {"kind", "ts", "seq", "size"}} for each media frame, and
{"event": "closed"}. Each line read from stdin is a JSON object:
{"send": ENVELOPE} sends it as a text message; {"close": true} ends the link.
"""

import asyncio
import json
import struct
import sys

import websockets
import websockets.exceptions


def emit(record):
    sys.stdout.write(json.dumps(record, sort_keys=True) + "\n")
    sys.stdout.flush()


async def main():
    loop = asyncio.get_running_loop()
    peer = {}

    async def handle(websocket):
        peer["ws"] = websocket
        emit({"event": "connected"})
        try:
            async for message in websocket:
                if isinstance(message, bytes):
                    if len(message) < 13:
                        continue
                    ts, seq = struct.unpack(">dI", message[1:13])
                    emit({"binary": {"kind": message[0], "ts": ts, "seq": seq, "size": len(message) - 13}})
                else:
                    emit({"text": json.loads(message)})
        except websockets.exceptions.ConnectionClosed:
            pass
        emit({"event": "closed"})

    async with websockets.serve(handle, "127.0.0.1", 0, max_size=16 * 1024 * 1024, ping_interval=None) as server:
        emit({"port": server.sockets[0].getsockname()[1]})
        reader = asyncio.StreamReader()
        await loop.connect_read_pipe(lambda: asyncio.StreamReaderProtocol(reader), sys.stdin)
        while True:
            line = await reader.readline()
            if not line:
                break
            request = json.loads(line)
            websocket = peer.get("ws")
            if websocket is None:
                continue
            if "send" in request:
                await websocket.send(json.dumps(request["send"]))
            elif request.get("close"):
                await websocket.close()


if __name__ == "__main__":
    asyncio.run(main())
