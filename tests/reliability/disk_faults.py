#!/usr/bin/env python3
"""Disk faults: the game plays on a data folder that turns full or read-only under it.
It must keep answering, write one error line per save that failed, quit with status 0,
and leave the last good save whole. Full: a small memory file system filled up (when
run as root, which may mount) and a file size limit of zero (for anyone). Read-only:
the folder seen through a read-only bind mount (root) or made unwritable (others).

    disk_faults.py --build build/debug
"""

import argparse
import contextlib
import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gamelib  # noqa: E402
from gamelib import TrialError  # noqa: E402

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
CHANGES = 6  # bursts of changes made after the fault, each let settle


@contextlib.contextmanager
def tmpfs(size):
    mount_point = tempfile.mkdtemp(prefix="dragons-tmpfs-")
    subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%s" % size, "tmpfs", mount_point], check=True)
    try:
        yield mount_point
    finally:
        subprocess.run(["umount", "-l", mount_point])
        os.rmdir(mount_point)


def can_mount():
    if os.geteuid() != 0 or not shutil.which("mount"):
        return False
    point = tempfile.mkdtemp(prefix="dragons-probe-")
    try:
        ok = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", point],
                            capture_output=True).returncode == 0
        if ok:
            subprocess.run(["umount", point])
        return ok
    finally:
        os.rmdir(point)


def fill(folder):
    """Writes a filler file until the file system says it is full."""
    block = b"\0" * 65536
    with open(os.path.join(folder, "filler"), "wb", buffering=0) as f:
        try:
            while True:
                f.write(block)
        except OSError:
            pass
        try:
            while True:
                f.write(b"\0")
        except OSError:
            pass


def play_until_board(game):
    reply = game.ask({"cmd": "until", "panel": "GamePanel", "max_frames": 1800})
    if not reply.get("ok"):
        raise TrialError("the board never opened: %s\n%s" % (reply, game.log_tail()))
    game.ask({"cmd": "step", "frames": 90})  # the buttons slide in
    time.sleep(0.3)  # the writer has put the last save made so far on storage


def changes(game, name):
    """Purchases of a dragon, each given time to reach (or fail to reach) the disk."""
    bought = 0
    for _ in range(CHANGES):
        bought += bool(game.ask({"cmd": "tap", "name": "AttackBtn"}).get("ok"))
        game.ask({"cmd": "step", "frames": 5})
        time.sleep(0.2)
    if bought < CHANGES:
        raise TrialError("%s: only %d of %d purchases went through:\n%s" % (name, bought, CHANGES, game.log_tail()))


def check_case(tools, name, data_dir, fault, preexec=None, before=None):
    """Plays a good save, applies the fault, plays on, quits; checks the rules."""
    save = os.path.join(data_dir, "data", gamelib.SAVE_NAME)
    os.makedirs(os.path.dirname(save), exist_ok=True)
    tools.encode(gamelib.played_record(), save)
    if before:
        before(data_dir)  # a first good session
    good_bytes = open(save, "rb").read()
    good = tools.decode_file(save)

    game = gamelib.DrivenGame(tools, data_dir, seed=3, preexec=preexec)
    play_until_board(game)
    fault(data_dir, game)
    changes(game, name)
    state = game.ask({"cmd": "step", "frames": 60})
    if not state.get("ok"):
        raise TrialError("%s: the game stopped answering: %s" % (name, state))
    record = game.ask({"cmd": "state"})["record"]
    code = game.quit()
    errors = gamelib.save_error_lines("\n".join(game.err))
    if code != 0:
        raise TrialError("%s: the game exited %s:\n%s" % (name, code, game.log_tail()))
    if record["goldNum"] >= good["goldNum"]:
        raise TrialError("%s: the purchases did not happen, nothing was tested" % name)
    if len(errors) < CHANGES:
        raise TrialError("%s: %d save error lines for at least %d failed saves:\n%s"
                         % (name, len(errors), CHANGES, game.log_tail()))
    # One line per failed save: never a second line for the same save.
    doubled = [l for l in game.err if "preference store cannot commit" in l]
    if doubled:
        raise TrialError("%s: a failed save wrote more than one line: %s" % (name, doubled[0]))
    return good_bytes, errors


def check_survived(tools, name, save, good_bytes):
    now = open(save, "rb").read()
    if now != good_bytes:
        raise TrialError("%s: the last good save changed" % name)
    tools.decode_file(save)


def full_tmpfs(tools):
    with tmpfs("4m") as point:
        good, errors = check_case(tools, "full file system", point, lambda folder, _: fill(folder))
        os.unlink(os.path.join(point, "filler"))
        check_survived(tools, "full file system", os.path.join(point, "data", gamelib.SAVE_NAME), good)
    return errors


def size_limit(tools):
    def ignore_xfsz():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)  # a write past the limit fails instead of killing

    def limit(_, game):
        # From now on no file of the game may grow: every write of the save fails.
        resource.prlimit(game.proc.pid, resource.RLIMIT_FSIZE, (0, 0))

    with tempfile.TemporaryDirectory(prefix="dragons-fsize-") as d:
        good, errors = check_case(tools, "file size limit", d, limit, preexec=ignore_xfsz)
        check_survived(tools, "file size limit", os.path.join(d, "data", gamelib.SAVE_NAME), good)
    return errors


def read_only(tools):
    if can_mount():
        with tempfile.TemporaryDirectory(prefix="dragons-ro-") as d:
            mounted = []

            def remount(folder, _):
                # The folder seen again through a read-only bind mount: every file the
                # game opens from now on is read-only (what it holds open stays as it was).
                subprocess.run(["mount", "--bind", folder, folder], check=True)
                mounted.append(folder)
                subprocess.run(["mount", "-o", "remount,bind,ro", folder], check=True)

            try:
                good, errors = check_case(tools, "read-only folder", d, remount)
            finally:
                for m in mounted:
                    subprocess.run(["umount", m])
            check_survived(tools, "read-only folder", os.path.join(d, "data", gamelib.SAVE_NAME), good)
        return errors
    with tempfile.TemporaryDirectory(prefix="dragons-ro-") as d:
        def lock(folder, _):
            for root, dirs, files in os.walk(folder):
                for f in files:
                    os.chmod(os.path.join(root, f), 0o444)
                os.chmod(root, 0o555)
        try:
            good, errors = check_case(tools, "read-only folder", d, lock)
            check_survived(tools, "read-only folder", os.path.join(d, "data", gamelib.SAVE_NAME), good)
        finally:
            for root, dirs, files in os.walk(d):
                os.chmod(root, 0o755)
    return errors


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", required=True)
    a = ap.parse_args()
    tools = gamelib.Tools(a.build, SOURCE)
    cases = []
    if can_mount():
        cases.append(("full file system (tmpfs)", full_tmpfs))
    else:
        print("disk faults: not root or no mount: the full disk is tried through the file size limit only")
    cases.append(("file size limit", size_limit))
    cases.append(("read-only", read_only))
    for title, case in cases:
        errors = case(tools)
        print("disk faults: %s: the game played on, %d save error lines (one per failed save), "
              "the last good save intact; e.g. %s" % (title, len(errors), errors[0] if errors else "-"))
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except TrialError as e:
        print("disk faults FAILED: %s" % e)
        sys.exit(1)
