#!/usr/bin/env python3
"""A small HTTP server on 127.0.0.1 for the web tests (standard library only).

Usage: loopback_server.py <folder>

Binds a free port on the loopback interface and prints "PORT <n>" on its first output
line. Every request is appended as one JSON line to <folder>/requests.jsonl (method,
path, raw query, body as text). Answers come from <folder>/routes.json, read anew for
each request, which maps a path to a route:

  status        HTTP status (default 200)
  body          body text, or body_base64 for bytes
  repeat        {"text": "x", "count": n}: the body is text repeated n times
  pad_to        zero bytes are appended to the body up to this length
  content_type  Content-Type header (default application/octet-stream)
  omit_length   true: no Content-Length; the body ends when the connection closes
  hang          true: read the request, then never answer (until the server stops)

A path without a route gets 404. The server ends when the process that started it ends,
and after at most 15 minutes in any case.
"""
import base64
import http.server
import json
import os
import socketserver
import sys
import threading
import time

MAX_LIFETIME_S = 900
MAX_REQUEST_BODY = 1 << 20

stop = threading.Event()
record_lock = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"
    folder = "."

    def log_message(self, *args):
        pass

    def _record(self, body: bytes):
        path, _, query = self.path.partition("?")
        entry = {"method": self.command, "path": path, "query": query,
                 "body": body.decode("utf-8", "replace"),
                 "content_type": self.headers.get("Content-Type", "")}
        with record_lock:
            with open(os.path.join(self.folder, "requests.jsonl"), "a", encoding="utf-8") as f:
                f.write(json.dumps(entry) + "\n")

    def _route(self, path):
        try:
            with open(os.path.join(self.folder, "routes.json"), encoding="utf-8") as f:
                return json.load(f).get(path)
        except (OSError, ValueError):
            return None

    def _handle(self):
        length = min(int(self.headers.get("Content-Length", "0") or 0), MAX_REQUEST_BODY)
        body = self.rfile.read(length) if length > 0 else b""
        self._record(body)

        route = self._route(self.path.partition("?")[0])
        if route is None:
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return

        if route.get("hang"):
            stop.wait(MAX_LIFETIME_S)
            return

        if "body_base64" in route:
            data = base64.b64decode(route["body_base64"])
        elif "repeat" in route:
            data = route["repeat"]["text"].encode("utf-8") * int(route["repeat"]["count"])
        else:
            data = route.get("body", "").encode("utf-8")
        data += b"\0" * max(0, int(route.get("pad_to", 0)) - len(data))

        self.send_response(int(route.get("status", 200)))
        self.send_header("Content-Type", route.get("content_type", "application/octet-stream"))
        if not route.get("omit_length"):
            self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(data)

    do_GET = do_POST = do_PUT = do_DELETE = do_HEAD = _handle


class LoopbackServer(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def server_bind(self):
        # HTTPServer.server_bind looks up the host's name (a DNS query); this server
        # touches nothing but the loopback interface.
        socketserver.TCPServer.server_bind(self)
        self.server_name = "127.0.0.1"
        self.server_port = self.server_address[1]


def watch_parent(parent):
    deadline = time.monotonic() + MAX_LIFETIME_S
    while os.getppid() == parent and time.monotonic() < deadline:
        time.sleep(0.2)
    stop.set()
    os._exit(0)


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    Handler.folder = sys.argv[1]
    server = LoopbackServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=watch_parent, args=(os.getppid(),), daemon=True).start()
    print(f"PORT {server.server_address[1]}", flush=True)
    server.serve_forever()
    return 0


if __name__ == "__main__":
    sys.exit(main())
