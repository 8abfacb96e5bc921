#!/usr/bin/env python3
"""drive.py turns a replay into driver command lines and back: the commands, played
into a new recording from the replay's own start, give the same events and digests,
and the new file replays cleanly.

usage: drive_replay_test.py GAME DRIVE_DIR REPLAY...
"""
import os
import subprocess
import sys
import tempfile

game, drive_dir, replays = sys.argv[1], sys.argv[2], sys.argv[3:]
drive = os.path.join(drive_dir, "drive.py")
failures = []
for replay in replays:
    name = os.path.basename(replay)
    with tempfile.TemporaryDirectory() as work:
        data = os.path.join(work, "data")
        os.makedirs(os.path.join(data, "data"))
        save = os.path.join(data, "data", "dragons.korvel")
        made = subprocess.run([sys.executable, drive, "--to-commands", replay, "--save-out", save],
                              capture_output=True, text=True, timeout=60)
        if made.returncode != 0:
            failures.append(f"{name}: --to-commands failed: {made.stderr.strip()}")
            continue
        notes = made.stderr
        args = notes.split("drive: game arguments: ", 1)[1].splitlines()[0].split()
        again = os.path.join(work, "again.replay")
        played = subprocess.run([sys.executable, drive, "--game", game, "--record", again, "--", *args,
                                 "--data-dir", data], input=made.stdout, capture_output=True, text=True,
                                timeout=300)
        if played.returncode != 0:
            failures.append(f"{name}: the commands did not all succeed: {played.stdout[-300:]}")
            continue
        with open(replay, encoding="utf-8") as f:
            before = f.read().splitlines()[1:]
        with open(again, encoding="utf-8") as f:
            after = f.read().splitlines()[1:]
        if before != after:
            first = next(i for i, (a, b) in enumerate(zip(before + [""], after + [""])) if a != b)
            failures.append(f"{name}: line {first + 2} differs: {before[first:first + 1]} / {after[first:first + 1]}")
            continue
        check = subprocess.run([game, "--headless", "--replay", again], capture_output=True, text=True, timeout=300)
        if check.returncode != 0 or "digests matched" not in check.stdout:
            failures.append(f"{name}: the new recording does not replay: {check.stderr.strip()[-300:]}")

for failure in failures:
    print("drive_replay_test: " + failure, file=sys.stderr)
sys.exit(1 if failures else 0)
