#!/usr/bin/env python3
"""Fits the board and boss constants of tools/tablegen/gendata.py from simulator runs.

The opponents in gendata.py are sized against the board the autoplay bot brings to
each level. After a change to the units, prices or the bot, refit them:

    tools/simulate/fit.py board REPORT_DIR [REPORT_DIR...]
        The boards the runs brought to each level's first try (battles.csv), pooled
        by median: EARLY_BOARD_* over levels 1-10, BASE_* (what the visits after
        ordinary levels bought) and the median that one boss battle adds (WALL_*).

    tools/simulate/fit.py bosses REPORT_DIR [--game G --savetool S --tablegen T --jobs N]
        For every boss from level 20 on, plays its fight from the board the report's
        first run brought to it, with the boss's health scaled up and down, and fits
        what the board can just beat: ln(pressure) = a + b * top share
        (BOSS_THRESHOLD).

    tools/simulate/fit.py walls REPORT_DIR [--profile casual --aim A]
        For every boss from level 20 on, the factor that brings its line-up to A
        times the board the profile brought to its first try (median of the seeds),
        times the factor the tables of that report already had (BOSS_FIT).

All print the constants as gendata.py writes them; paste them there, regenerate and
rerun the simulator. Needs numpy (the system's /usr/bin/python3 has it). Reports must
come from a simulate.py that records the board (a "board" column in battles.csv).
"""

import argparse
import concurrent.futures
import csv
import json
import os
import shutil
import subprocess
import sys
import tempfile

import numpy as np

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
FIRST_WALL = 20  # bosses from here on are sized as walls
BOSS_IDS = 330  # boss b has the id BOSS_IDS + b
SCALES = [0.7, 0.8, 0.85, 0.9, 0.93, 0.96, 1.0, 1.03, 1.06, 1.1, 1.15, 1.2, 1.3, 1.45, 1.7]


REQUIRED = ("seed", "level", "won", "userHp", "combat", "board")


def read_runs(report_dir):
    """The report's battles, one list per run (profile and seed), each in battle order."""
    path = os.path.join(report_dir, "battles.csv")
    with open(path, newline="", encoding="utf-8") as f:
        reader = csv.DictReader(f)
        missing = [name for name in REQUIRED if name not in (reader.fieldnames or [])]
        if missing:
            raise SystemExit("fit: %s has no %s column (rerun simulate.py)" % (path, ", ".join(missing)))
        runs = {}
        for line, row in enumerate(reader, start=2):
            try:
                int(row["level"]), int(row["userHp"]), int(row["combat"])
                if not any(c > 0 for c in cells(row)):
                    raise ValueError("no unit on the board")
            except (TypeError, ValueError) as e:
                raise SystemExit("fit: %s:%d: %s" % (path, line, e))
            runs.setdefault((row.get("profile", ""), row["seed"]), []).append(row)
    return list(runs.values())


def cells(row):
    return [int(c) for c in row["board"].split(";")] if row.get("board") else []


def bought(board):
    """Dragons and warriors bought: merges leave each count in binary, one unit per bit."""
    return (sum(2 ** (i - 1) for i in board if 1 <= i <= 50), sum(2 ** (i - 51) for i in board if 51 <= i <= 100))


def top_share(board):
    health = [60 * 2 ** (i - 1) for i in board if 1 <= i <= 50] + [40 * 2 ** (i - 51) for i in board if 51 <= i <= 100]
    return max(health) / sum(health)


def state(row):
    return (int(row["userHp"]), int(row["combat"])) + bought(cells(row))


def is_wall(level):
    return level % 10 == 0 and level >= FIRST_WALL


def board_track(battles):
    """Per level, the first try's board minus what the visits after boss battles added
    (the base), and what each boss battle's visit added."""
    base, walls = {}, []
    if not battles:
        return base, walls
    states = [state(r) for r in battles]
    levels = [int(r["level"]) for r in battles]
    added = np.zeros(4)
    for i, level in enumerate(levels):
        if level not in base:
            base[level] = np.array(states[i], dtype=float) - added
        if i + 1 < len(states):
            step = np.array(states[i + 1], dtype=float) - np.array(states[i], dtype=float)
            if is_wall(level):
                walls.append(step)
                added += step
    return base, walls


def poly(levels, values, degree):
    """ln(values) as a polynomial in ln(level), lowest power first, as gendata.py reads it."""
    c = np.polyfit(np.log(levels), np.log(np.maximum(values, 1)), degree)
    return [round(float(a), 6) for a in c[::-1]]


def fit_board(report_dirs):
    pooled, walls = {}, []
    for d in report_dirs:
        for run in read_runs(d):
            base, w = board_track(run)
            for level, v in base.items():
                pooled.setdefault(level, []).append(v)
            walls += w
    if not pooled or not walls:
        raise SystemExit("fit: the runs hold no boards with a boss battle (run the simulator past level %d)" % FIRST_WALL)
    levels = sorted(pooled)
    median = {level: np.median(np.array(pooled[level]), axis=0) for level in levels}
    early = [level for level in levels if level <= 10]
    late = [level for level in levels if 5 <= level]
    out = {
        "EARLY_BOARD_HEALTH": poly(early, [median[x][0] for x in early], 3),
        "EARLY_BOARD_DAMAGE": poly(early, [median[x][1] for x in early], 3),
    }
    for j, name in enumerate(("BASE_HEALTH", "BASE_DAMAGE", "BASE_DRAGONS", "BASE_WARRIORS")):
        out[name] = poly(late, [median[x][j] for x in late], 4)
    wall = np.median(np.array(walls), axis=0)
    for j, name in enumerate(("WALL_HEALTH", "WALL_DAMAGE", "WALL_DRAGONS", "WALL_WARRIORS")):
        out[name] = round(float(wall[j]), 2)
    return out


def save_record(level, board):
    # No gold: the bot starts the fight with the board as it was.
    return {"goldNum": 0, "leftLevel": 60, "rightLevel": 60, "level": level, "monsterArr": board, "gameCount": 1,
            "vibState": 0, "soundState": 0, "musicState": 0, "sceneId": 2, "combatValue": 0, "tutorialStep": 6,
            "attackMaxLv": 50, "longMaxLv": 100, "rateTimestamp": 0, "rateState": 1, "sceneList": [2]}


def play_fight(args, streaming, level, board):
    """Plays one fight from a crafted save; the bot's record of it, or None."""
    with tempfile.TemporaryDirectory(prefix="dragons-fit-") as d:
        os.makedirs(os.path.join(d, "data"))
        with open(os.path.join(d, "save.json"), "w", encoding="utf-8") as f:
            json.dump(save_record(level, board), f)
        subprocess.run([args.savetool, "encode", os.path.join(d, "save.json"), os.path.join(d, "data", "dragons.korvel")],
                       check=True, capture_output=True)
        env = dict(os.environ, DRAGONS_STREAMING_DIR=streaming)
        record = None
        with subprocess.Popen([args.game, "--headless", "--autoplay", "--bot-ads", "skip", "--seconds", "600",
                               "--data-dir", d], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                              env=env, encoding="utf-8", errors="replace") as proc:
            try:
                for line in proc.stderr:
                    if line.startswith("autoplay-battle "):
                        record = json.loads(line[len("autoplay-battle "):])
                        break
            except ValueError:
                record = None  # a cut-off record: the fight counts as not played
            finally:
                proc.kill()
        return record


def scaled_tables(args, work, scale):
    """The committed tables with every boss's health times scale, compiled."""
    csv_dir = os.path.join(work, "csv%g" % scale)
    out = os.path.join(work, "streaming%g" % scale)
    shutil.copytree(os.path.join(ROOT, "data", "tables"), csv_dir)
    path = os.path.join(csv_dir, "monsterinfo.csv")
    with open(path, newline="", encoding="utf-8") as f:
        rows = list(csv.reader(f))
    for row in rows[1:]:
        if int(row[0]) > BOSS_IDS:
            row[4] = str(max(1, int(round(int(row[4]) * scale))))
    with open(path, "w", newline="", encoding="utf-8") as f:
        csv.writer(f, lineterminator="\n").writerows(rows)
    os.makedirs(os.path.join(out, "Config"))
    subprocess.run([args.tablegen, "build", csv_dir, os.path.join(out, "Config")], check=True, capture_output=True)
    return out


def fit_bosses(args):
    first = {}
    for row in read_runs(args.reports[0])[0]:
        first.setdefault(int(row["level"]), row)
    walls = [level for level in sorted(first) if is_wall(level) and first[level].get("board")]
    if not walls:
        raise SystemExit("fit: the run reached no boss from level %d on" % FIRST_WALL)
    points = []
    with tempfile.TemporaryDirectory(prefix="dragons-fit-") as work, \
            concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        results = {level: [] for level in walls}
        for scale in SCALES:
            streaming = scaled_tables(args, work, scale)
            fights = pool.map(lambda level: play_fight(args, streaming, level, cells(first[level])), walls)
            for level, record in zip(walls, fights):
                if record:
                    results[level].append((record["won"], record["bossHp"] * record["bossAttack"]))
        for level in walls:
            won = [s for w, s in results[level] if w]
            lost = [s for w, s in results[level] if not w]
            if not won or not lost or min(lost) < max(won):
                continue  # outside the scales tried, or not a clean edge
            row = first[level]
            pressure = np.sqrt(max(won) * min(lost)) / (int(row["userHp"]) * int(row["combat"]))
            points.append((top_share(cells(row)), np.log(pressure)))
    if len(points) < 3:
        raise SystemExit("fit: too few bosses with a clean edge between won and lost (%d)" % len(points))
    x, y = np.array(points).T
    b, a = np.polyfit(x, y, 1)
    print("# %d bosses, residual sd %.3f" % (len(points), float(np.std(y - (a + b * x)))))
    return {"BOSS_THRESHOLD": [round(float(a), 4), round(float(b), 4)]}


def fit_walls(args):
    """BOSS_FIT: per boss, the health factor that puts it at args.aim times the first-try
    board of args.profile, on top of the factor the report's tables had."""
    sys.path.insert(0, os.path.join(ROOT, "tools", "tablegen"))
    import gendata  # noqa: E402

    firsts = {}
    for run in read_runs(args.reports[0]):
        if run[0].get("profile", "") not in (args.profile, ""):
            continue
        seen = set()
        for row in run:
            level = int(row["level"])
            if level % 10 or level < FIRST_WALL or level in seen:
                continue
            seen.add(level)
            board = int(row["userHp"]) * int(row["combat"])
            if board > 0:
                firsts.setdefault(level, []).append(int(row["bossHp"]) * int(row["bossAttack"]) / board)
    if not firsts:
        raise SystemExit("fit: no boss battles of the profile '%s' in the report" % args.profile)
    return {"BOSS_FIT": {level: round(gendata.BOSS_FIT.get(level, 1.0) * args.aim / float(np.median(p)), 3)
                         for level, p in sorted(firsts.items())}}


def main(argv):
    parser = argparse.ArgumentParser(description="Fits gendata.py's board and boss constants from simulator runs.")
    parser.add_argument("what", choices=("board", "bosses", "walls"))
    parser.add_argument("reports", nargs="+", help="report folders written by simulate.py")
    build = os.path.join(ROOT, "build", "release")
    parser.add_argument("--game", default=os.path.join(build, "src", "app", "dragons"))
    parser.add_argument("--savetool", default=os.path.join(build, "tools", "savetool", "savetool"))
    parser.add_argument("--tablegen", default=os.path.join(build, "tools", "tablegen", "tablegen"))
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--profile", default="casual", help="walls: the profile whose boards the bosses face")
    parser.add_argument("--aim", type=float, default=0.95, help="walls: the line-up over the board aimed at")
    args = parser.parse_args(argv)
    if args.what in ("bosses", "walls") and len(args.reports) > 1:
        print("fit: %s takes one report folder" % args.what, file=sys.stderr)
        return 2
    for d in args.reports:
        if not os.path.exists(os.path.join(d, "battles.csv")):
            print("fit: no battles.csv in %s" % d, file=sys.stderr)
            return 2
    if args.what == "bosses":
        for tool in (args.game, args.savetool, args.tablegen):
            if not os.access(tool, os.X_OK):
                print("fit: the program is not there: %s" % tool, file=sys.stderr)
                return 2
    out = {"board": fit_board, "bosses": fit_bosses, "walls": fit_walls}[args.what](
        args.reports if args.what == "board" else args)
    for name, value in out.items():
        print("%s = %s" % (name, tuple(value) if isinstance(value, list) else value))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
