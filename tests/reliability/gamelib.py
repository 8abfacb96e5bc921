"""Shared pieces of the reliability trials: running the game under its driver,
reading the save file and its preference copy, and a process's resident size.

Standard library only; the save is deciphered by the project's own savetool."""

import json
import os
import queue
import shutil
import signal
import sqlite3
import subprocess
import tempfile
import threading
import time

SAVE_NAME = "dragons.korvel"
PREFS_NAME = "PlayerPrefs.sqlite"
# The members of a complete player record, in save order.
RECORD_KEYS = ["goldNum", "leftLevel", "rightLevel", "level", "monsterArr", "gameCount",
               "vibState", "soundState", "musicState", "sceneId", "combatValue",
               "tutorialStep", "attackMaxLv", "longMaxLv", "rateTimestamp", "rateState",
               "sceneList"]
# Members that only ever grow while the game plays: a save can never go back on them.
GROWING_KEYS = ["gameCount", "level", "attackMaxLv", "longMaxLv"]
# Every line the game writes for a save that did not reach storage starts so.
SAVE_ERROR_PREFIXES = ("the save file cannot be written: ",
                       "the save folder cannot be created: ",
                       "the preference copy of the save cannot be stored: ")


class TrialError(AssertionError):
    pass


class Tools:
    """Where the built program, the save tool and the cipher settings are."""

    def __init__(self, build, source):
        self.game = os.path.join(build, "src", "app", "dragons")
        self.savetool = os.path.join(build, "tools", "savetool", "savetool")
        self.settings = os.path.join(source, "assets", "settings.json")
        for path in (self.game, self.savetool):
            if not os.access(path, os.X_OK):
                raise TrialError("not built: " + path)

    def decode_file(self, path):
        """The save file's JSON members, or raise TrialError saying why not."""
        r = subprocess.run([self.savetool, "decode", path, "--settings", self.settings],
                           capture_output=True, text=True, timeout=30)
        if r.returncode != 0:
            raise TrialError("the save %s does not decode: %s" % (path, r.stderr.strip()))
        return complete_record(r.stdout, path)

    def decode_text(self, stored, what):
        with tempfile.NamedTemporaryFile("w", suffix=".korvel", delete=False) as f:
            f.write(stored)
            name = f.name
        try:
            return self.decode_file(name)
        except TrialError as e:
            raise TrialError("%s: %s" % (what, e))
        finally:
            os.unlink(name)

    def encode(self, record, out_path):
        with tempfile.NamedTemporaryFile("w", suffix=".json", delete=False) as f:
            json.dump(record, f)
            name = f.name
        try:
            r = subprocess.run([self.savetool, "encode", name, out_path, "--settings", self.settings],
                               capture_output=True, text=True, timeout=30)
            if r.returncode != 0:
                raise TrialError("cannot encode a save: " + r.stderr.strip())
        finally:
            os.unlink(name)


def complete_record(text, where):
    try:
        record = json.loads(text)
    except ValueError as e:
        raise TrialError("%s: not JSON (%s)" % (where, e))
    if not isinstance(record, dict):
        raise TrialError("%s: not an object" % where)
    missing = [k for k in RECORD_KEYS if k not in record]
    if missing:
        raise TrialError("%s: incomplete record, missing %s" % (where, ", ".join(missing)))
    if not isinstance(record["monsterArr"], list) or len(record["monsterArr"]) != 15:
        raise TrialError("%s: the board is not 15 cells" % where)
    return record


def mirror_text(data_dir):
    """The preference store's copy of the save, read from a copy of the database (a
    killed game leaves its log files, which reading must not disturb); None if the
    store, its table or the key is missing."""
    src = os.path.join(data_dir, PREFS_NAME)
    if not os.path.exists(src):
        return None
    with tempfile.TemporaryDirectory() as tmp:
        for suffix in ("", "-wal", "-shm"):
            if os.path.exists(src + suffix):
                shutil.copyfile(src + suffix, os.path.join(tmp, PREFS_NAME + suffix))
        db = sqlite3.connect(os.path.join(tmp, PREFS_NAME))
        try:
            # A kill while the first launch creates the store can leave it without its
            # table; the next launch creates the table, so that is no copy yet.
            if not db.execute("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'prefs'").fetchone():
                return None
            row = db.execute("SELECT value FROM prefs WHERE key = ?", (SAVE_NAME,)).fetchone()
        finally:
            db.close()
    return row[0] if row else None


def not_behind(newer, older):
    """Whether record newer could have been written after record older."""
    return all(newer[k] >= older[k] for k in GROWING_KEYS)


def rss_kb(pid):
    """Resident size of a process in kB, or None once it is gone."""
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        return None
    return None


def save_error_lines(stderr_text):
    lines = []
    for line in stderr_text.splitlines():
        text = line.split("error: ", 1)[1] if line.startswith("error: ") else line
        if text.startswith(SAVE_ERROR_PREFIXES):
            lines.append(text)
    return lines


class DrivenGame:
    """The game under its driver on standard input and output."""

    def __init__(self, tools, data_dir, seed=1, extra=(), preexec=None):
        self.proc = subprocess.Popen(
            [tools.game, "--headless", "--drive", "--data-dir", data_dir, "--seed", str(seed)] + list(extra),
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, bufsize=1,
            preexec_fn=preexec)
        self.replies = queue.Queue()
        self.err = []
        threading.Thread(target=self._read_out, daemon=True).start()
        threading.Thread(target=self._read_err, daemon=True).start()

    def _read_out(self):
        for line in self.proc.stdout:
            try:
                self.replies.put(json.loads(line))
            except ValueError:
                pass
        self.replies.put(None)

    def _read_err(self):
        for line in self.proc.stderr:
            self.err.append(line.rstrip("\n"))

    def send(self, command):
        """Sends without waiting for the reply."""
        self.proc.stdin.write(json.dumps(command) + "\n")
        self.proc.stdin.flush()

    def ask(self, command, timeout=60):
        self.send(command)
        try:
            reply = self.replies.get(timeout=timeout)
        except queue.Empty:
            raise TrialError("no reply to %s within %d s" % (command, timeout))
        if reply is None:
            raise TrialError("the game left while answering %s; its log:\n%s" % (command, self.log_tail()))
        return reply

    def log_tail(self, n=20):
        return "\n".join(self.err[-n:])

    def kill(self):
        try:
            self.proc.send_signal(signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.proc.wait()
        time.sleep(0.01)  # lets the readers see the pipes close

    def quit(self, timeout=60):
        try:
            self.send({"cmd": "quit"})
            self.proc.stdin.close()
        except (BrokenPipeError, OSError):
            pass
        code = self.proc.wait(timeout=timeout)
        time.sleep(0.05)
        return code


def played_record(**changes):
    """A record past the tutorial with gold to spend, so taps buy at once."""
    record = {"goldNum": 100000.0, "leftLevel": 1, "rightLevel": 1, "level": 1,
              "monsterArr": [-1] * 11 + [51, 1, -1, -1], "gameCount": 0, "vibState": 1,
              "soundState": 1, "musicState": 1, "sceneId": 2, "combatValue": 0, "tutorialStep": 6,
              "attackMaxLv": 1, "longMaxLv": 1, "rateTimestamp": 0, "rateState": 1, "sceneList": [2]}
    record.update(changes)
    return record
