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

Hostile replies for the network tests (serve_hostile below):

  headers       {"Name": "value"}: extra response headers (a redirect's Location)
  bomb          {"encoding": "transfer" | "content", "decoded_bytes": n}: status 200 with a
                gzip body of n zero bytes (n a multiple of 16 MiB), gzipped twice and sent
                as "Transfer-Encoding: gzip, gzip", or once as "Content-Encoding: gzip";
                once it is sent (or refused) a request with method "SENT" is recorded
  drip          {"interval_ms": n}: status 200 without a length, then one byte every n ms
                without end
  endless       true: status 200 without a length, then zeros as fast as they are read

Two more listeners start with the server (start_hostile_listeners below); their ports are
in <folder>/listeners.json:

  ftp           a stand-in FTP server: records every connection and command line as a
                request with method "FTP" and path "ftp", answers every command with 530
  stalled       a port whose connects never complete (its accept queue is full)

A path without a route gets 404. The server ends when the process that started it ends,
and after at most 15 minutes in any case.
"""
import base64
import http.server
import json
import os
import socket
import socketserver
import struct
import sys
import threading
import time
import zlib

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

        if serve_hostile(self, route):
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
        for name, value in route.get("headers", {}).items():
            self.send_header(name, value)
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


# --- Hostile replies and listeners for the network tests ------------------------------

BOMB_SEGMENT = 1 << 24


def gzip_of_zeros(count):
    """A gzip stream that inflates to count zero bytes, made in well under a second: after a
    full flush the compressor's output for each further segment of zeros is the same, so the
    stream is one segment compressed twice and repeated, with the trailer computed."""
    count = max(2, count // BOMB_SEGMENT) * BOMB_SEGMENT
    zeros = bytes(BOMB_SEGMENT)
    compressor = zlib.compressobj(9, zlib.DEFLATED, 31)
    first = compressor.compress(zeros) + compressor.flush(zlib.Z_FULL_FLUSH)
    repeated = compressor.compress(zeros) + compressor.flush(zlib.Z_FULL_FLUSH)
    end = compressor.flush(zlib.Z_FINISH)[:-8]
    crc = 0
    for _ in range(count // BOMB_SEGMENT):
        crc = zlib.crc32(zeros, crc)
    return first + repeated * (count // BOMB_SEGMENT - 1) + end + struct.pack("<II", crc, count & 0xFFFFFFFF)


def send_raw_head(handler, extra_headers):
    # HTTP/1.1 by hand: curl reads a transfer coding only in a 1.1 reply.
    head = "HTTP/1.1 200 OK\r\nConnection: close\r\n" + "".join(f"{k}: {v}\r\n" for k, v in extra_headers)
    handler.wfile.write((head + "\r\n").encode("latin-1"))
    handler.wfile.flush()


def serve_hostile(handler, route):
    """Answers the hostile routes; False for any other route."""
    try:
        if "bomb" in route:
            bomb = route["bomb"]
            inner = gzip_of_zeros(int(bomb["decoded_bytes"]))
            try:
                if bomb.get("encoding") == "transfer":
                    body = gzip_once(inner)
                    send_raw_head(handler, [("Transfer-Encoding", "gzip, gzip")])
                else:
                    body = inner
                    send_raw_head(handler, [("Content-Encoding", "gzip"), ("Content-Type", "image/png"),
                                            ("Content-Length", str(len(body)))])
                handler.wfile.write(body)
                handler.wfile.flush()
            finally:
                # Tells a test that the whole bomb is on its way (or was refused).
                record_event(handler.folder, "SENT", handler.path.partition("?")[0])
            return True
        if "drip" in route:
            send_raw_head(handler, [("Content-Type", "application/json")])
            interval = max(1, int(route["drip"].get("interval_ms", 100))) / 1000.0
            while not stop.wait(interval):
                handler.wfile.write(b" ")
                handler.wfile.flush()
            return True
        if route.get("endless"):
            send_raw_head(handler, [("Content-Type", "application/octet-stream")])
            block = bytes(1 << 16)
            while not stop.is_set():
                handler.wfile.write(block)
            return True
    except OSError:
        # The client went away: that is how these replies end.
        return True
    return False


def gzip_once(data):
    compressor = zlib.compressobj(9, zlib.DEFLATED, 31)
    return compressor.compress(data) + compressor.flush()


def record_event(folder, method, path, body=""):
    entry = {"method": method, "path": path, "query": "", "body": body, "content_type": ""}
    with record_lock:
        with open(os.path.join(folder, "requests.jsonl"), "a", encoding="utf-8") as f:
            f.write(json.dumps(entry) + "\n")


def serve_ftp_client(folder, connection):
    with connection:
        record_event(folder, "FTP", "ftp", "CONNECT")
        try:
            connection.sendall(b"220 stand-in\r\n")
            for line in connection.makefile("rb"):
                record_event(folder, "FTP", "ftp", line.decode("latin-1").strip())
                connection.sendall(b"530 not here\r\n")
        except OSError:
            pass


def start_hostile_listeners(folder):
    ftp = socket.socket()
    ftp.bind(("127.0.0.1", 0))
    ftp.listen(8)

    def accept_ftp():
        while True:
            connection, _ = ftp.accept()
            threading.Thread(target=serve_ftp_client, args=(folder, connection), daemon=True).start()

    threading.Thread(target=accept_ftp, daemon=True).start()

    # A listener that never accepts, with its queue (one connection long) filled by a
    # connection of its own: the kernel then drops further connection requests, so a
    # client's connect stalls (and is the only one waiting on that port).
    stalled = socket.socket()
    stalled.bind(("127.0.0.1", 0))
    stalled.listen(0)
    filler = socket.create_connection(stalled.getsockname(), timeout=5)

    ports = {"ftp": ftp.getsockname()[1], "stalled": stalled.getsockname()[1]}
    with open(os.path.join(folder, "listeners.json.new"), "w", encoding="utf-8") as f:
        json.dump(ports, f)
    os.replace(os.path.join(folder, "listeners.json.new"), os.path.join(folder, "listeners.json"))
    return [ftp, stalled, filler]

# --- end of the hostile replies ------------------------------------------------------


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
    hostile_listeners = start_hostile_listeners(Handler.folder)  # noqa: F841 (kept open)
    threading.Thread(target=watch_parent, args=(os.getppid(),), daemon=True).start()
    print(f"PORT {server.server_address[1]}", flush=True)
    server.serve_forever()
    return 0


if __name__ == "__main__":
    sys.exit(main())
