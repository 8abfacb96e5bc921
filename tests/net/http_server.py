#!/usr/bin/env python3
"""A small HTTP(S) server on 127.0.0.1 for the download tests.

    http_server.py ROOT LOG [CERT KEY]

Serves the files under ROOT, prints the port it listens on, and appends the path of
every request to LOG. Extra paths: /status/<code> answers with that status and a short
page, /slow never answers, /spaces answers "  hello world \\n", /gzip/<n> answers n zero
bytes gzip-encoded (Content-Encoding: gzip), POST echoes its body.

The server is bounded: it stops by itself after 120 seconds (or the number of seconds
in DRAGONS_TEST_SERVER_SECONDS) or as soon as the test process that started it is
gone, so a crashed test never leaves it running.
"""
import gzip
import http.server
import os
import ssl
import sys
import threading
import time

ROOT, LOG = sys.argv[1], sys.argv[2]
lock = threading.Lock()


class Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=ROOT, **kwargs)

    def log_message(self, *args):
        pass

    def record(self):
        with lock, open(LOG, "a") as f:
            f.write(self.command + " " + self.path + "\n")

    def reply(self, code, body, kind="text/plain", encoding=None):
        self.send_response(code)
        self.send_header("Content-Type", kind)
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        self.record()
        if self.path.startswith("/status/"):
            self.reply(int(self.path.split("/")[2]), b"error page")
        elif self.path == "/slow":
            time.sleep(120)
        elif self.path.startswith("/gzip/"):
            self.reply(200, gzip.compress(bytes(int(self.path.split("/")[2]))), encoding="gzip")
        elif self.path == "/spaces":
            self.reply(200, b"  hello world \n")
        else:
            super().do_GET()

    def do_POST(self):
        self.record()
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length) if length else b""
        self.reply(200, b"[" + body + b"]")


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
if len(sys.argv) > 4:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[3], sys.argv[4])
    server.socket = context.wrap_socket(server.socket, server_side=True)


def watchdog(parent, lifetime):
    end = time.monotonic() + lifetime
    while time.monotonic() < end and os.getppid() == parent:
        time.sleep(0.2)
    os._exit(0)


lifetime = float(os.environ.get("DRAGONS_TEST_SERVER_SECONDS", "120"))
threading.Thread(target=watchdog, args=(os.getppid(), lifetime), daemon=True).start()
print(server.server_address[1], flush=True)
server.serve_forever()
