#!/usr/bin/env python3
"""The tests' own HTTPS server on 127.0.0.1: serves the files of a directory with
ETag and Last-Modified, answers conditional requests with 304, and has a few
paths that fail on purpose. Makes its own certificate with openssl.

usage: https-server.py DIR   (writes DIR/cert.pem, logs requests to DIR/requests.log,
                              and writes its port to DIR/port when it listens)

Besides the files: /drip, /huge, /endless and /bomb, bodies that never end by
themselves (see BODIES).
"""
import hashlib
import http.server
import os
import ssl
import subprocess
import sys
import threading
import time
import zlib

root = sys.argv[1]
files = os.path.join(root, "files")
cert = os.path.join(root, "cert.pem")
key = os.path.join(root, "key.pem")
subprocess.run(
    ["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
     "-nodes", "-keyout", key, "-out", cert, "-days", "2", "-subj", "/CN=127.0.0.1",
     "-addext", "subjectAltName=IP:127.0.0.1"],
    check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
LAST_MODIFIED = "Sat, 20 Jan 2018 12:00:00 GMT"


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def answer(self, status, body=b"", headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    # A body that never ends by itself, in chunks of what make() gives, every pause
    # seconds; until the client gives up.
    def endless(self, headers, make, pause):
        self.send_response(200)
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.close_connection = True
        try:
            while True:
                self.wfile.write(make())
                self.wfile.flush()
                if pause:
                    time.sleep(pause)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError, OSError):
            pass

    def do_GET(self):
        with open(os.path.join(root, "requests.log"), "a") as log:
            log.write("%s %s\n" % (self.path, self.headers.get("If-None-Match", "-")))
        port = self.server.server_address[1]
        if self.path == "/redirect":
            return self.answer(302, headers=[("Location", "/sets.tle")])
        if self.path == "/redirect-to-http":
            return self.answer(302, headers=[("Location", "http://127.0.0.1:%d/sets.tle" % port)])
        if self.path == "/cut":
            self.send_response(200)
            self.send_header("Content-Length", "100000")
            self.end_headers()
            with open(os.path.join(files, "sets.tle"), "rb") as f:
                self.wfile.write(f.read()[:500])
            self.wfile.flush()
            self.close_connection = True
            return
        if self.path in BODIES:
            return self.endless(*BODIES[self.path])
        path = os.path.join(files, os.path.basename(self.path))
        if not os.path.isfile(path):
            return self.answer(404, b"not found\n")
        with open(path, "rb") as f:
            body = f.read()
        etag = '"%s"' % hashlib.sha1(body).hexdigest()
        validators = [("ETag", etag), ("Last-Modified", LAST_MODIFIED)]
        if self.headers.get("If-None-Match") == etag:
            return self.answer(304, headers=validators)
        self.answer(200, body, validators)


def gzip_of_zeros():
    # A gzip bomb: each chunk is 1 MiB of zeros once decoded, about 1 KiB sent.
    packer = zlib.compressobj(9, zlib.DEFLATED, 31)
    zeros = bytes(1 << 20)
    return lambda: packer.compress(zeros) + packer.flush(zlib.Z_SYNC_FLUSH)


MIB = bytes(1 << 20)
BODIES = {
    # Two bytes a second of a body that claims 100000.
    "/drip": ([("Content-Length", "100000")], lambda: b"IS", 1.0),
    # A length announced far beyond any element list, then the bytes.
    "/huge": ([("Content-Length", str(1 << 30))], lambda: MIB, 0),
    # No length: a body that ends only when the connection does.
    "/endless": ([], lambda: MIB, 0),
    "/bomb": ([("Content-Encoding", "gzip")], gzip_of_zeros(), 0),
}

server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
with open(os.path.join(root, "port.tmp"), "w") as f:
    f.write(str(server.server_address[1]))
os.rename(os.path.join(root, "port.tmp"), os.path.join(root, "port"))


def watch_parent(parent=os.getppid()):
    # A test that dies without stopping the server takes it along.
    while os.getppid() == parent:
        time.sleep(0.2)
    os._exit(0)


threading.Thread(target=watch_parent, daemon=True).start()
server.serve_forever()
