#!/usr/bin/env python3
"""Re-records the replay corpus (tests/replays/*.replay) with a built game.

Each session plays the game headless through the automation driver (or lets the
autoplay bot play), from a save of its own, with --record; the test command replays
every file and fails on the first digest that no longer matches. Run this only when a
change is meant to alter what the game does (a balance change, a new rule, a screen that
takes other taps): the corpus then follows the change. When a replay fails and no such
change was meant, the failure is the fault; do not re-record it away.

    python3 scripts/record_replays.py [--game build/debug/src/app/dragons] [--only NAME]
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tools", "drive"))
from drive import DriveError, Session, parse_short  # noqa: E402

# A player some levels in: gold to spend, a mixed board, the tutorial done, two scenes owned.
SEASONED = {
    "goldNum": 5000.0, "leftLevel": 6, "rightLevel": 5, "level": 5,
    "monsterArr": [5, 5, 3, -1, -1, 54, 2, 7, 52, -1, 1, 51, 53, -1, 6],
    "gameCount": 2, "vibState": 1, "soundState": 1, "musicState": 1, "sceneId": 3,
    "combatValue": 0, "tutorialStep": 6, "attackMaxLv": 9, "longMaxLv": 6,
    "rateTimestamp": 0, "rateState": -1, "sceneList": [2, 3],
}
# A thin board far up the campaign: the battle is lost.
OUTMATCHED = dict(SEASONED, level=60, monsterArr=[1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 51, -1, -1, -1])
# The tenth level: its boss fights alone.
AT_BOSS = dict(SEASONED, level=10)

BATTLE = ["tap StartBtn", "until state Runing 10", "until state Over 6000", "step 240"]

# (file, game arguments, save record or None, driver steps; None: the bot plays)
SESSIONS = [
    ("tutorial", [], None, [
        "until panel GamePanel",
        # Move the dragon, buy one, merge the two into a new record, then the first battle.
        "drag 12 7", "step 5", "tap AttackBtn", "step 20", "drag 0 7",
        "until panel MonsterPanel 120", "step 40", "tap ContinueBtn", "step 40",
        *BATTLE,
    ]),
    ("battle-won", [], SEASONED, ["until panel GamePanel", "step 40", *BATTLE]),
    ("battle-lost", [], OUTMATCHED, ["until panel GamePanel", "step 40", *BATTLE]),
    ("boss", [], AT_BOSS, ["until panel GamePanel", "step 40", *BATTLE]),
    ("wheel", ["--ads", "always"], SEASONED, [
        "until panel GamePanel", "step 40", "tap StartBtn", "until state Runing 10",
        "until panel CelebratePanel 6000", "step 60", "tap ClaimBtn", "step 600",
    ]),
    ("screens", [], SEASONED, [
        "until panel GamePanel", "step 40",
        "tap SettingBtn", "until panel SettingPanel 10", "step 40", "tap CloseBtn", "step 40",
        "tap CardBtn", "until panel CardPanel 10", "step 40", "tap WarriorsBtn", "step 10",
        "tap CloseBtn", "step 40",
        "tap CardADBtn", "until panel CardADPanel 10", "step 40", "tap CloseBtn", "step 40",
        "tap SceneBtn", "until panel ScenePanel 10", "step 40", "tap CloseBtn", "step 40",
    ]),
    # The bot from a new save: the tutorial, nine levels and the boss of the tenth.
    ("bot-ten-levels", ["--autoplay", "--bot-ads", "skip", "--seconds", "115"], None, None),
]


def fail(name, why):
    print(f"record_replays: {name}: {why}", file=sys.stderr)
    sys.exit(1)


def make_save(savetool, record, data, name):
    os.makedirs(os.path.join(data, "data"), exist_ok=True)
    if record is None:
        return
    record_file = os.path.join(data, "record.json")
    with open(record_file, "w", encoding="utf-8") as f:
        json.dump(record, f)
    made = subprocess.run([savetool, "encode", record_file, os.path.join(data, "data", "dragons.korvel")],
                          capture_output=True, text=True)
    if made.returncode != 0:
        fail(name, "cannot write the save: " + made.stderr.strip())


def record(game, savetool, out, name, extra, save, steps, work):
    data = os.path.join(work, name)
    make_save(savetool, save, data, name)
    target = os.path.join(out, name + ".replay")
    args = ["--seed", "7", "--ads", "never", "--data-dir", data, "--record", target, *extra]
    if steps is None:
        done = subprocess.run([game, "--headless", *args], capture_output=True, text=True, timeout=600)
        if done.returncode != 0:
            fail(name, f"the bot's game ended with {done.returncode}: {done.stderr[-400:]}")
        return
    with open(os.path.join(work, name + ".log"), "w", encoding="utf-8") as log:
        session = Session.spawn(game, args, stderr=log)
        try:
            for step in steps:
                try:
                    reply = session.send(parse_short(step))
                except (DriveError, OSError) as e:
                    fail(name, f"step '{step}': {e}")
                if not reply.get("ok"):
                    fail(name, f"step '{step}': {reply.get('error', reply)}")
            session.send({"cmd": "quit"})
        finally:
            session.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--game", default=os.path.join(ROOT, "build", "debug", "src", "app", "dragons"))
    parser.add_argument("--savetool", help="default: tools/savetool/savetool beside the game's build")
    parser.add_argument("--out", default=os.path.join(ROOT, "tests", "replays"))
    parser.add_argument("--only", action="append", help="re-record only this session (repeatable)")
    args = parser.parse_args()
    build = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(args.game))))
    savetool = args.savetool or os.path.join(build, "tools", "savetool", "savetool")
    for tool in (args.game, savetool):
        if not os.access(tool, os.X_OK):
            fail("set-up", f"no program at {tool} (build the game and savetool first)")
    work = tempfile.mkdtemp(prefix="dragons-corpus-")
    try:
        for name, extra, save, steps in SESSIONS:
            if args.only and name not in args.only:
                continue
            record(args.game, savetool, args.out, name, extra, save, steps, work)
            size = os.path.getsize(os.path.join(args.out, name + ".replay"))
            print(f"  {name}.replay  {size} bytes", flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
