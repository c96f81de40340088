#!/usr/bin/env python3
"""Serves the web version's folder for ./play --web and the browser test.

Only files inside the folder are served (the standard library's handler
keeps requests inside it). A file the build also wrote compressed (NAME.br,
NAME.gz beside NAME) is sent compressed when the browser accepts that
encoding, with the type of NAME itself. Files whose names carry their
content's hash (game.0123456789.wasm) never change, so they may be kept for
a year; every other answer says "check with me again", so a rebuilt game is
what a reload gets.
"""
import argparse
import functools
import http.server
import os
import re
import sys

# Best first: what the build writes beside a file, and its Content-Encoding.
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))
# A name with its content's hash before the extension (the web build's
# assemble step writes 10 hex digits).
HASHED = re.compile(r"\.[0-9a-f]{10}\.[A-Za-z0-9]+$")
LONG_CACHE = "public, max-age=31536000, immutable"


def accepted_encodings(header):
    """The encodings an Accept-Encoding header allows (q > 0), by name."""
    allowed = {}
    wildcard = None
    for part in (header or "").split(","):
        fields = part.strip().split(";")
        name = fields[0].strip().lower()
        if not name:
            continue
        q = 1.0
        for param in fields[1:]:
            key, _, value = param.strip().partition("=")
            if key.strip().lower() == "q":
                try:
                    q = float(value)
                except ValueError:
                    q = 0.0
        if name == "*":
            wildcard = q
        else:
            allowed[name] = q
    result = set()
    for name, _ in ENCODINGS:
        q = allowed.get(name, wildcard if wildcard is not None else 0.0)
        if q > 0:
            result.add(name)
    return result


def choose_encoding(path, header):
    """(file to send, Content-Encoding or None) for a file on disk."""
    accepted = accepted_encodings(header)
    for name, suffix in ENCODINGS:
        if name in accepted and os.path.isfile(path + suffix):
            return path + suffix, name
    return path, None


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".mjs": "text/javascript",
        ".json": "application/json",
        ".webmanifest": "application/manifest+json",
        ".data": "application/octet-stream",
        ".pack": "application/octet-stream",
    }

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path) or not os.path.isfile(path) or self.server.plain:
            self.encoding = None
            return super().send_head()
        sent, self.encoding = choose_encoding(path, self.headers.get("Accept-Encoding"))
        try:
            f = open(sent, "rb")
        except OSError:
            self.send_error(404, "File not found")
            return None
        try:
            size = os.fstat(f.fileno()).st_size
            self.send_response(200)
            self.send_header("Content-Type", self.guess_type(path))
            self.send_header("Content-Length", str(size))
            if self.encoding:
                self.send_header("Content-Encoding", self.encoding)
            self.end_headers()
            return f
        except Exception:
            f.close()
            raise

    def end_headers(self):
        name = self.path.split("?", 1)[0]
        self.send_header("Cache-Control", LONG_CACHE if HASHED.search(name) else "no-cache")
        # The same address answers differently by Accept-Encoding: caches
        # between us and the browser must keep one copy per encoding.
        if not self.server.plain:
            self.send_header("Vary", "Accept-Encoding")
        # Cross-origin isolation: the page asks for nothing from elsewhere,
        # and the browser's clock then keeps its fine resolution.
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        super().end_headers()

    def log_message(self, format, *args):
        if self.server.quiet:
            return
        super().log_message(format, *args)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("folder")
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--quiet", action="store_true")
    parser.add_argument("--plain", action="store_true",
                        help="never send a compressed copy (as a host that knows nothing of them)")
    args = parser.parse_args()
    handler = functools.partial(Handler, directory=args.folder)
    try:
        server = http.server.ThreadingHTTPServer((args.host, args.port), handler)
    except OSError as e:
        print(f"flak: cannot serve on {args.host}:{args.port} ({e.strerror})", file=sys.stderr)
        return 1
    server.quiet = args.quiet
    server.plain = args.plain
    host, port = server.server_address[:2]
    shown = f"[{host}]" if ":" in host else host
    print(f"flak: serving the web version at http://{shown}:{port}/ (Ctrl-C stops)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
