#!/usr/bin/env python3
"""Serves the built page (build-web/app/) to the local network, as scripts/web.sh serve does.

    web-serve.py FOLDER PORT [ADDRESS]

Only the page's own files are served (the names in FOLDER/files.txt, written by the build), each
with its type and a cache rule: the page, its manifest and its service worker are checked again
on every start (no-cache), the rest too, since their names carry no version; the service worker
keeps its own copy for offline starts. A file that has a precompressed twin (NAME.gz) is sent as
that twin to a browser that takes gzip. Anything else, and any method but GET and HEAD, is
refused.
"""
import email.utils
import http.server
import os
import sys

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".svg": "image/svg+xml",
    ".png": "image/png",
    ".webmanifest": "application/manifest+json",
}


def page_files(folder):
    with open(os.path.join(folder, "files.txt"), encoding="utf-8") as f:
        return {line.strip() for line in f if line.strip() and "/" not in line and not line.startswith(".")}


class PageHandler(http.server.BaseHTTPRequestHandler):
    folder = "."
    files = set()
    server_version = "trapline"
    sys_version = ""

    def do_HEAD(self):
        self.send_page(body=False)

    def do_GET(self):
        self.send_page(body=True)

    def refuse(self, code):
        self.send_response(code)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def send_page(self, body):
        name = self.path.split("?", 1)[0].split("#", 1)[0].lstrip("/") or "index.html"
        if name not in self.files:
            return self.refuse(404)
        path = os.path.join(self.folder, name)
        gz = path + ".gz"
        accepts = "gzip" in self.headers.get("Accept-Encoding", "")
        send = gz if accepts and os.path.isfile(gz) else path
        try:
            with open(send, "rb") as f:
                data = f.read()
            mtime = os.stat(path).st_mtime
        except OSError:
            return self.refuse(404)
        tag = '"%x-%x"' % (int(mtime), len(data))
        if self.headers.get("If-None-Match") == tag:
            self.send_response(304)
            self.send_header("ETag", tag)
            self.send_header("Cache-Control", "no-cache")
            self.end_headers()
            return
        self.send_response(200)
        self.send_header("Content-Type", TYPES.get(os.path.splitext(name)[1], "application/octet-stream"))
        if send == gz:
            self.send_header("Content-Encoding", "gzip")
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Content-Length", str(len(data)))
        self.send_header("ETag", tag)
        self.send_header("Last-Modified", email.utils.formatdate(mtime, usegmt=True))
        self.send_header("Cache-Control", "no-cache")
        self.send_header("X-Content-Type-Options", "nosniff")
        if name == "sw.js":
            self.send_header("Service-Worker-Allowed", "./")
        self.end_headers()
        if body:
            self.wfile.write(data)

    def log_message(self, fmt, *args):
        if os.environ.get("TRAPLINE_WEB_QUIET") != "1":
            super().log_message(fmt, *args)


def main():
    if len(sys.argv) < 3:
        print("usage: web-serve.py FOLDER PORT [ADDRESS]", file=sys.stderr)
        return 2
    PageHandler.folder = os.path.abspath(sys.argv[1])
    PageHandler.files = page_files(PageHandler.folder)
    address = sys.argv[3] if len(sys.argv) > 3 else "0.0.0.0"
    server = http.server.ThreadingHTTPServer((address, int(sys.argv[2])), PageHandler)
    print("serving on port %d" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
