#!/usr/bin/env python3
"""A scripted model provider for the provider-check tests.

Serves HTTP on 127.0.0.1 at a free port and prints {"port": N} as its first
line. Commands arrive as one JSON object per line on stdin, each answered with
one JSON line on stdout:

  {"script": [rule, ...]}  replaces the answers and clears the request log
  {"log": true}            gives {"requests": [{"method", "path", "headers", "body"}, ...]}

A rule matches on "method", "path", "bodyContains" and "bodyLacks" (each
optional) and answers with "status" and "body" (text) or "json" (a value),
plus "headers". "action" may instead be "hang" (say nothing until the client
gives up), "close" (drop the connection without an answer) or "redirect"
(status 302 to "location"). "times" limits how often a rule answers. A request
no rule matches is answered 599. The server stops when stdin closes.
"""

import json
import socket
import sys
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

lock = threading.Lock()
rules = []
requests = []
stopping = threading.Event()


def matching_rule(method, path, body):
    with lock:
        for rule in rules:
            if rule.get("method", method) != method or rule.get("path", path) != path:
                continue
            if "bodyContains" in rule and rule["bodyContains"] not in body:
                continue
            if "bodyLacks" in rule and rule["bodyLacks"] in body:
                continue
            if "times" in rule:
                if rule["times"] <= 0:
                    continue
                rule["times"] -= 1
            return rule
    return {"status": 599, "json": {"error": {"message": "no scripted answer"}}}


class Handler(BaseHTTPRequestHandler):
    def log_message(self, format, *args):
        pass

    def answer(self):
        length = int(self.headers.get("content-length") or 0)
        body = self.rfile.read(length).decode("utf-8", "replace") if length else ""
        with lock:
                requests.append({
                "method": self.command,
                "path": self.path,
                "headers": {name.lower(): value for name, value in self.headers.items()},
                "body": body,
            })
        rule = matching_rule(self.command, self.path, body)
        action = rule.get("action", "answer")
        if action == "hang":
            stopping.wait(rule.get("seconds", 30))
            self.close_connection = True
            return
        if action == "close":
            self.close_connection = True
            try:
                self.connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            return
        status = rule.get("status", 302 if action == "redirect" else 200)
        if "json" in rule:
            payload = json.dumps(rule["json"]).encode()
            content_type = "application/json"
        else:
            payload = rule.get("body", "").encode()
            content_type = "text/html; charset=utf-8"
        self.send_response(status)
        headers = {"Content-Type": content_type, **rule.get("headers", {})}
        if action == "redirect":
            headers["Location"] = rule["location"]
        for name, value in headers.items():
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(payload)))
        self.end_headers()
        self.wfile.write(payload)

    do_GET = answer
    do_POST = answer


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print(json.dumps({"port": server.server_address[1]}), flush=True)
    for line in sys.stdin:
        if not line.strip():
            continue
        command = json.loads(line)
        if "script" in command:
            with lock:
                rules[:] = command["script"]
                requests.clear()
            reply = {"ok": True}
        elif "log" in command:
            with lock:
                reply = {"requests": list(requests)}
        else:
            reply = {"error": "unknown command"}
        print(json.dumps(reply), flush=True)
    stopping.set()
    server.shutdown()


if __name__ == "__main__":
    main()
