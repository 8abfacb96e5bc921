#!/usr/bin/env python3
"""Kill trial: the game plays (its bot, or scripted taps and drags through the driver)
while this parent kills it with SIGKILL at random moments. After every kill the save
file must decode to a complete record that is not behind the one before the kill, the
preference copy must decode too and be the file's record or an older one, and the
next start must read the save without an error. A clean quit at the end must leave the
file and the copy equal to the game's last record.

    kill_trial.py --build build/release --kills 1000
"""

import argparse
import os
import random
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gamelib  # noqa: E402
from gamelib import TrialError  # noqa: E402

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))


def scripted_commands(rng):
    """Buys, merges and fights the way a player's fingers do, through the driver."""
    cmds = [{"cmd": "until", "panel": "GamePanel", "max_frames": 1800}]
    for _ in range(40):
        for _ in range(rng.randint(1, 4)):
            # The warrior button shows from a later level on; a refused tap is harmless.
            cmds.append({"cmd": "tap", "name": rng.choice(["AttackBtn", "AttackBtn", "LongBtn"])})
        for _ in range(rng.randint(0, 3)):
            a, b = rng.sample(range(15), 2)
            cmds.append({"cmd": "drag", "from": a, "to": b})
        cmds.append({"cmd": "tap", "name": "StartBtn"})
        cmds.append({"cmd": "until", "panel": "CelebratePanel", "max_frames": 3600})
        cmds.append({"cmd": "step", "frames": 150})
        cmds.append({"cmd": "tap", "name": "NoBtn"})
        cmds.append({"cmd": "until", "gameState": "Ready", "max_frames": 600})
    return cmds


class Round:
    """One run of the game that ends in a kill."""

    def __init__(self, tools, data_dir, number, rng):
        self.scripted = number % 2 == 1
        args = [tools.game, "--headless", "--data-dir", data_dir, "--seed", str(number)]
        args += ["--drive"] if self.scripted else ["--autoplay", "--seconds", "100000"]
        self.proc = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.PIPE, text=True)
        self.err = []
        threading.Thread(target=self._read_err, daemon=True).start()
        if self.scripted:
            threading.Thread(target=self._feed, args=(scripted_commands(rng),), daemon=True).start()

    def _read_err(self):
        for line in self.proc.stderr:
            self.err.append(line.rstrip("\n"))

    def _feed(self, cmds):
        import json
        try:
            for c in cmds:
                self.proc.stdin.write(json.dumps(c) + "\n")
                self.proc.stdin.flush()
        except (BrokenPipeError, OSError, ValueError):
            pass  # killed meanwhile

    def kill(self):
        self.proc.kill()
        self.proc.wait()
        time.sleep(0.005)


def check_after_kill(tools, data_dir, before_file, before_mirror, number):
    save = os.path.join(data_dir, "data", gamelib.SAVE_NAME)
    if not os.path.exists(save):
        raise TrialError("kill %d: the save file is gone" % number)
    record = tools.decode_file(save)
    if not gamelib.not_behind(record, before_file):
        raise TrialError("kill %d: the save went back: %s after %s" % (number, record, before_file))
    text = gamelib.mirror_text(data_dir)
    mirror = None
    if text is None:
        if before_mirror is not None:
            raise TrialError("kill %d: the preference copy is gone" % number)
    else:
        mirror = tools.decode_text(text, "kill %d: the preference copy" % number)
        if not gamelib.not_behind(record, mirror):
            raise TrialError("kill %d: the preference copy is ahead of the file: %s, file %s" % (number, mirror, record))
        if before_mirror is not None and not gamelib.not_behind(mirror, before_mirror):
            raise TrialError("kill %d: the preference copy went back" % number)
    return record, mirror


def final_clean_quit(tools, data_dir):
    game = gamelib.DrivenGame(tools, data_dir, seed=99)
    game.ask({"cmd": "until", "panel": "GamePanel", "max_frames": 1800})
    for name in ("AttackBtn", "LongBtn", "AttackBtn"):
        game.ask({"cmd": "tap", "name": name})
    last = game.ask({"cmd": "state"})["record"]
    code = game.quit()
    if code != 0:
        raise TrialError("a clean quit exited %s:\n%s" % (code, game.log_tail()))
    record = tools.decode_file(os.path.join(data_dir, "data", gamelib.SAVE_NAME))
    mirror = tools.decode_text(gamelib.mirror_text(data_dir) or "", "after a clean quit: the preference copy")
    for k in gamelib.RECORD_KEYS:
        if record[k] != last[k] or mirror[k] != last[k]:
            raise TrialError("after a clean quit %s is %s in the file and %s in the copy, the game had %s"
                             % (k, record[k], mirror[k], last[k]))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", required=True, help="build folder holding src/app/dragons and tools/savetool")
    ap.add_argument("--kills", type=int, default=20)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--max-delay", type=float, default=1.5, help="longest run before a kill, seconds")
    ap.add_argument("--time-limit", type=float, default=3600, help="stop after this many seconds")
    a = ap.parse_args()
    tools = gamelib.Tools(a.build, SOURCE)
    rng = random.Random(a.seed)
    start = time.monotonic()
    with tempfile.TemporaryDirectory(prefix="dragons-kill-") as data_dir:
        os.makedirs(os.path.join(data_dir, "data"))
        first = gamelib.played_record()
        tools.encode(first, os.path.join(data_dir, "data", gamelib.SAVE_NAME))
        before_file, before_mirror = tools.decode_file(os.path.join(data_dir, "data", gamelib.SAVE_NAME)), None
        kills = 0
        changed = {True: 0, False: 0}  # rounds whose save moved on, by scripted or not
        for number in range(1, a.kills + 1):
            if time.monotonic() - start > a.time_limit:
                break
            r = Round(tools, data_dir, number, rng)
            time.sleep(rng.uniform(0.0, a.max_delay))
            r.kill()
            kills += 1
            bad = [l for l in r.err if "unreadable" in l or "cannot be read" in l]
            if bad:
                raise TrialError("start %d could not read the save left by the kill before it: %s" % (number, bad[0]))
            record, mirror = check_after_kill(tools, data_dir, before_file, before_mirror, number)
            changed[r.scripted] += record != before_file
            before_file = record
            before_mirror = mirror or before_mirror
        final_clean_quit(tools, data_dir)
        elapsed = time.monotonic() - start
        print("kill trial: %d kills in %.0f s, every save whole (the save had moved on at %d of the kills "
              "under scripted taps and %d under the bot); progress level %d, games %d, gold %.1f; "
              "a clean quit left file and copy equal to the last record"
              % (kills, elapsed, changed[True], changed[False], before_file["level"], before_file["gameCount"],
                 before_file["goldNum"]))
        if kills < a.kills:
            print("kill trial: stopped by the time limit after %d of %d kills" % (kills, a.kills))
            return 1
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except TrialError as e:
        print("kill trial FAILED: %s" % e)
        sys.exit(1)
