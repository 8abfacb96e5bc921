#!/usr/bin/env python3
"""A save written by the desktop build reads the same in the browser build and back:
the desktop's savetool and the same tool compiled to WebAssembly (run by node, with
the browser build's cipher and Base64 from the bundled JavaScript library) must
produce the same stored bytes from the same record, and each must read the other's
file to the same record.

    save_roundtrip_test.py DESKTOP_SAVETOOL WEB_SAVETOOL_JS SETTINGS_JSON

Exits 77 (skipped, one line) where node or the web build's tool is missing and the
web toolchain cannot be had on this machine.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

DESKTOP, WEB, SETTINGS = (os.path.abspath(a) for a in sys.argv[1:4]) if len(sys.argv) >= 4 else ("", "", "")

BASE = {
    "goldNum": 2.0, "leftLevel": 1, "rightLevel": 1, "level": 1,
    "monsterArr": [-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 51, 1, -1, -1],
    "gameCount": 0, "vibState": 1, "soundState": 1, "musicState": 1, "sceneId": 2,
    "combatValue": 0, "tutorialStep": 0, "attackMaxLv": 1, "longMaxLv": 1,
    "rateTimestamp": 0, "rateState": -1, "sceneList": [2],
}
# Records whose stored texts end in every padding length and cover large numbers.
RECORDS = [
    BASE,
    {**BASE, "goldNum": 123456789.5, "level": 230, "sceneList": [2, 1, 3, 4]},
    {**BASE, "monsterArr": [7, 7, 52, 60, 1, 2, 3, 4, 5, 6, 8, 9, 10, 51, 100], "gameCount": 99999},
    {**BASE, "rateTimestamp": 1767225600, "rateState": 1, "tutorialStep": 5},
]


def web(*args):
    env = dict(os.environ, NODE_PATH=os.environ.get("NODE_PATH", ""))
    return subprocess.run(["node", WEB, *args, "--settings", SETTINGS],
                          capture_output=True, text=True, env=env, timeout=60)


def desktop(*args):
    return subprocess.run([DESKTOP, *args, "--settings", SETTINGS], capture_output=True, text=True, timeout=60)


class SaveRoundTrip(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="dragons-save-")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def path(self, name):
        return os.path.join(self.dir, name)

    def encode(self, tool, record_file, out):
        r = tool("encode", record_file, out)
        self.assertEqual(r.returncode, 0, r.stderr)
        with open(out, "rb") as f:
            return f.read()

    def decode(self, tool, file):
        r = tool("decode", file)
        self.assertEqual(r.returncode, 0, r.stderr)
        # The tool ends the text with a line break on a terminal, and node's standard
        # output counts as one to the WebAssembly program.
        return r.stdout.removesuffix("\n")

    def test_desktop_to_web_to_desktop_is_byte_identical(self):
        for i, record in enumerate(RECORDS):
            with self.subTest(record=i):
                source = self.path(f"record{i}.json")
                with open(source, "w") as f:
                    json.dump(record, f)
                from_desktop = self.encode(desktop, source, self.path(f"desktop{i}.sav"))
                text_on_web = self.decode(web, self.path(f"desktop{i}.sav"))
                self.assertEqual(text_on_web, self.decode(desktop, self.path(f"desktop{i}.sav")))
                # The web build stores what it read; the desktop reads that file back.
                again = self.path(f"again{i}.json")
                with open(again, "w") as f:
                    f.write(text_on_web)
                from_web = self.encode(web, again, self.path(f"web{i}.sav"))
                self.assertEqual(from_web, from_desktop)
                self.assertEqual(self.decode(desktop, self.path(f"web{i}.sav")), text_on_web)

    def test_both_builds_refuse_the_same_damaged_files(self):
        source = self.path("record.json")
        with open(source, "w") as f:
            json.dump(BASE, f)
        good = self.encode(desktop, source, self.path("good.sav"))
        damaged = {
            "not Base64": good[:20] + b"*" + good[21:],
            "cut short": good[: len(good) - 5],
            "wrong padding": good[:-4] + b"AAA=",
        }
        for name, data in damaged.items():
            with self.subTest(damage=name):
                path = self.path("bad.sav")
                with open(path, "wb") as f:
                    f.write(data)
                d, w = desktop("decode", path), web("decode", path)
                self.assertNotEqual(d.returncode, 0, "the desktop read a damaged file")
                self.assertNotEqual(w.returncode, 0, "the browser build read a damaged file")
                self.assertEqual(w.stdout, "")


if __name__ == "__main__":
    if not DESKTOP:
        sys.exit(__doc__)
    if shutil.which("node") is None or not os.path.exists(WEB):
        if shutil.which("emcc") is None:
            print("skipped: no web toolchain (emscripten, node) on this machine")
            sys.exit(77)
        sys.exit(f"the browser build's savetool is missing ({WEB}): build the web preset first")
    unittest.main(argv=sys.argv[:1], verbosity=2)
