#!/usr/bin/env python3
"""tools/web/serve.py's answers (encoding by Accept-Encoding, types, cache
lifetimes) and the built site it serves (every listed file whole, every
compressed copy the same file).

Usage: serve_test.py [SITE_FOLDER]  (without one, the site checks are skipped)
"""
import gzip
import hashlib
import http.client
import json
import os
import subprocess
import sys
import tempfile
import unittest


HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "../../tools/web"))
import serve  # noqa: E402

SITE = sys.argv.pop(1) if len(sys.argv) > 1 else None
NODE = os.environ.get("FLAK_NODE", "node")


def unbrotli(path):
    """A .br file decoded (by node's zlib, which the web build has anyway)."""
    script = "process.stdout.write(require('zlib').brotliDecompressSync(require('fs').readFileSync(process.argv[1])))"
    return subprocess.run([NODE, "-e", script, path], check=True, stdout=subprocess.PIPE).stdout


class AcceptEncodingTest(unittest.TestCase):
    def test_what_each_header_allows(self):
        cases = [
            ("br, gzip, deflate", {"br", "gzip"}),
            ("gzip", {"gzip"}),
            ("gzip;q=0, br", {"br"}),
            ("BR;q=0.5 , GZip", {"br", "gzip"}),
            ("*", {"br", "gzip"}),
            ("*;q=0, gzip", {"gzip"}),
            ("br;q=0, *", {"gzip"}),
            ("gzip;q=nonsense", set()),
            ("identity", set()),
            ("", set()),
            (None, set()),
        ]
        for header, expected in cases:
            with self.subTest(header=header):
                self.assertEqual(serve.accepted_encodings(header), expected)


class ServerTest(unittest.TestCase):
    """A real server on a folder with a file in three encodings, a hashed
    name with only a gzip copy, and a plain file."""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.wasm = b"\0asm" + bytes(range(256)) * 40
        cls.script = b"console.log('flak');\n" * 200
        cls.files = {
            "game.wasm": cls.wasm,
            "game.wasm.br": b"brotli bytes",  # the server never decodes: any bytes do
            "game.wasm.gz": gzip.compress(cls.wasm),
            "game.0123456789.js": cls.script,
            "game.0123456789.js.gz": gzip.compress(cls.script),
            "index.html": b"<!doctype html>",
        }
        for name, data in cls.files.items():
            with open(os.path.join(cls.folder.name, name), "wb") as f:
                f.write(data)
        cls.servers = {}
        for kind, extra in (("normal", []), ("plain", ["--plain"])):
            p = subprocess.Popen([sys.executable, os.path.join(HERE, "../../tools/web/serve.py"), cls.folder.name,
                                  "--port", "0", "--quiet"] + extra, stdout=subprocess.PIPE, text=True)
            line = p.stdout.readline()
            port = int(line.rsplit(":", 1)[1].split("/")[0])
            cls.servers[kind] = (p, port)

    @classmethod
    def tearDownClass(cls):
        for p, _ in cls.servers.values():
            p.terminate()
            p.wait()
        cls.folder.cleanup()

    def get(self, path, accept=None, kind="normal", method="GET"):
        conn = http.client.HTTPConnection("127.0.0.1", self.servers[kind][1], timeout=10)
        headers = {"Accept-Encoding": accept} if accept is not None else {}
        conn.request(method, path, headers=headers)
        r = conn.getresponse()
        body = r.read()
        conn.close()
        return r, body

    def test_the_best_accepted_copy_is_sent_with_the_files_own_type(self):
        cases = [
            ("br, gzip", "br", self.files["game.wasm.br"]),
            ("gzip", "gzip", self.files["game.wasm.gz"]),
            ("gzip;q=0, br", "br", self.files["game.wasm.br"]),
            ("br;q=0, gzip;q=0", None, self.wasm),
            (None, None, self.wasm),
        ]
        for accept, encoding, body in cases:
            with self.subTest(accept=accept):
                r, got = self.get("/game.wasm", accept)
                self.assertEqual(r.status, 200)
                self.assertEqual(r.getheader("Content-Encoding"), encoding)
                self.assertEqual(r.getheader("Content-Type"), "application/wasm")
                self.assertEqual(r.getheader("Vary"), "Accept-Encoding")
                self.assertEqual(int(r.getheader("Content-Length")), len(got))
                self.assertEqual(got, body)

    def test_a_missing_copy_falls_back_to_the_next_encoding(self):
        r, got = self.get("/game.0123456789.js?v=1", "br, gzip")
        self.assertEqual(r.getheader("Content-Encoding"), "gzip")
        self.assertEqual(r.getheader("Content-Type"), "text/javascript")
        self.assertEqual(gzip.decompress(got), self.script)
        r, got = self.get("/index.html", "br, gzip")
        self.assertIsNone(r.getheader("Content-Encoding"))
        self.assertEqual(got, self.files["index.html"])

    def test_hashed_names_are_kept_for_a_year_and_the_rest_checked_each_time(self):
        for path, cache in (("/game.0123456789.js", serve.LONG_CACHE), ("/game.wasm", "no-cache"),
                            ("/index.html", "no-cache"), ("/", "no-cache")):
            with self.subTest(path=path):
                r, _ = self.get(path, "br")
                self.assertEqual(r.status, 200)
                self.assertEqual(r.getheader("Cache-Control"), cache)

    def test_head_answers_like_get_without_the_body(self):
        r, got = self.get("/game.wasm", "gzip", method="HEAD")
        self.assertEqual(r.getheader("Content-Encoding"), "gzip")
        self.assertEqual(int(r.getheader("Content-Length")), len(self.files["game.wasm.gz"]))
        self.assertEqual(got, b"")

    def test_a_plain_server_sends_the_files_as_they_are(self):
        r, got = self.get("/game.wasm", "br, gzip", kind="plain")
        self.assertIsNone(r.getheader("Content-Encoding"))
        self.assertEqual(r.getheader("Content-Type"), "application/wasm")
        self.assertEqual(got, self.wasm)

    def test_missing_files_and_paths_outside_the_folder_are_refused(self):
        for path in ("/nothing.wasm", "/../serve.py", "/%2e%2e/serve.py"):
            with self.subTest(path=path):
                r, _ = self.get(path, "br, gzip")
                self.assertEqual(r.status, 404)


@unittest.skipUnless(SITE, "no site folder given")
class BuiltSiteTest(unittest.TestCase):
    def test_every_listed_file_is_whole_and_named_by_its_content(self):
        with open(os.path.join(SITE, "files.json")) as f:
            listed = json.load(f)
        files = [listed["game"]["js"], listed["game"]["wasm"]] + listed["packs"]
        self.assertTrue(listed["sets"])
        for entry in files:
            with self.subTest(file=entry["name"]):
                with open(os.path.join(SITE, entry["name"]), "rb") as f:
                    data = f.read()
                digest = hashlib.sha256(data).hexdigest()
                self.assertEqual((len(data), digest), (entry["size"], entry["sha256"]))
                self.assertRegex(entry["name"], serve.HASHED)
                self.assertIn("." + digest[:10] + ".", entry["name"])
        for pack in listed["packs"]:
            end = 0
            for name, offset, size in pack["files"]:
                self.assertEqual(offset, end, f"{pack['name']}: {name} is not where the one before it ends")
                end = offset + size
            self.assertEqual(end, pack["size"], pack["name"])
            self.assertTrue(pack["set"] is None or pack["set"] in listed["sets"], pack["name"])

    def test_every_compressed_copy_is_its_file(self):
        copies = [n for n in os.listdir(SITE) if n.endswith((".br", ".gz"))]
        self.assertTrue(any(n.endswith(".wasm.br") for n in copies), "the wasm has no brotli copy")
        for name in copies:
            with self.subTest(copy=name):
                path = os.path.join(SITE, name)
                with open(path[:-3], "rb") as f:
                    original = f.read()
                if name.endswith(".br"):
                    unpacked = unbrotli(path)
                else:
                    with open(path, "rb") as f:
                        unpacked = gzip.decompress(f.read())
                self.assertEqual(unpacked, original)


if __name__ == "__main__":
    unittest.main(verbosity=1)
