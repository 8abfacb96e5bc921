#!/usr/bin/env python3
"""Balance simulator: plays many headless games at once with the autoplay bot and
writes the balance report.

Each run is one `dragons --headless --autoplay --bot-profile P` process with its own
profile, seed and data folder (profiles x seeds, at most --jobs at once, each at a
lower priority), from a new save (or from a copy of a given one), until it wins the target level
or its budget of simulated time runs out. The bot writes one `autoplay-battle {json}`
line per battle on standard error; the runs' battles become per-level rows and the
report:

    OUT/battles.csv   every battle of every run, as the bot recorded it
    OUT/levels.csv    one row per run (profile, seed) and level: tries until the first win, time and
                      battles spent, gold before and after, combat value against the
                      opponents' strength, highest units, advertisements taken
    OUT/summary.md    the Markdown summary (the goals checked, the profiles, gold
                      against prices, the casual bosses, where runs ended) with the plots
    OUT/*.png         level over play time, tries per level, gold over the cheapest price

    tools/simulate/simulate.py --game build/release/src/app/dragons --runs 8
    tools/simulate/simulate.py --game ... --profiles casual --seeds 1,2 --to-level 3 --out /tmp/r
    tools/simulate/simulate.py --game ... --from-save DIR_OR_FILE --runs 4
    tools/simulate/simulate.py --game ... --runs 8 --docs      (docs/balance.md)

Plots need matplotlib; the plotting half runs under --plot-python (the system's
/usr/bin/python3 by default, which has python3-matplotlib). fit.py beside this file
refits the table generator's board and boss constants from a report.

Another set of tables can be played without a rebuild: compile them with
`tablegen build CSV_DIR DIR/Config` and run with DRAGONS_STREAMING_DIR=DIR.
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
import threading
import time

PROFILES = ("careful", "casual", "hurried", "ads")
NICENESS = 10  # the runs yield the shared cores to interactive work

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, HERE)
import report  # noqa: E402

RECORD_PREFIX = "autoplay-battle "
SAVE_NAME = "dragons.korvel"
FRAME_RATE = 60  # the headless clock's frames per simulated second


class Run:
    """One game process and what it recorded."""

    def __init__(self, profile, seed):
        self.profile = profile
        self.seed = seed
        self.battles = []
        self.wall = 0.0
        self.sim_time = 0.0
        self.exit = None
        self.stopped = False  # reached the target level and was ended by us
        self.summary = ""
        self.error = ""


def place_save(source, data_dir):
    """Copies a save into a run's data folder: a save file, or a whole data folder."""
    if os.path.isdir(source):
        shutil.copytree(source, data_dir, dirs_exist_ok=True)
        return
    os.makedirs(os.path.join(data_dir, "data"), exist_ok=True)
    shutil.copyfile(source, os.path.join(data_dir, "data", SAVE_NAME))


def lower_priority():
    try:
        os.nice(NICENESS)
    except OSError:
        pass


def play(args, profile, seed, progress):
    run = Run(profile, seed)
    with tempfile.TemporaryDirectory(prefix="dragons-sim-") as data_dir:
        if args.from_save:
            place_save(args.from_save, data_dir)
        command = [args.game, "--headless", "--autoplay", "--bot-ads", args.ads, "--bot-profile", profile,
                   "--seconds", str(args.budget), "--data-dir", data_dir, "--seed", str(seed)]
        started = time.monotonic()
        proc = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                encoding="utf-8", errors="replace", preexec_fn=lower_priority)
        out_lines = []
        reader = threading.Thread(target=lambda: out_lines.extend(proc.stdout), daemon=True)
        reader.start()
        tail = []
        for line in proc.stderr:
            if not line.startswith(RECORD_PREFIX):
                tail = (tail + [line.rstrip("\n")])[-20:]
                continue
            try:
                record = json.loads(line[len(RECORD_PREFIX):])
            except ValueError:
                continue
            run.battles.append(record)
            run.sim_time = max(run.sim_time, float(record.get("endTime", 0)))
            progress.battle((profile, seed), record)
            if record.get("won") and record.get("level", 0) >= args.to_level:
                run.stopped = True
                proc.terminate()
                break
        if run.stopped:
            proc.stderr.close()
        run.exit = proc.wait()
        reader.join(timeout=5)
        run.wall = time.monotonic() - started
        run.summary = "".join(out_lines).strip()
        if not run.stopped:
            # The budget ran out: the whole budget was simulated.
            run.sim_time = max(run.sim_time, float(args.budget) if run.exit == 0 else run.sim_time)
            if run.exit != 0:
                run.error = "exit %s: %s" % (run.exit, " | ".join(tail[-5:]))
    progress.done((profile, seed))
    return run


class Progress:
    """A one-line progress bar on standard error: levels won over levels wanted."""

    def __init__(self, runs, levels, enabled):
        self.total = max(1, runs * levels)
        self.runs = runs
        self.levels = levels
        self.won = {}
        self.finished = 0
        self.lock = threading.Lock()
        self.enabled = enabled
        self.tty = sys.stderr.isatty()
        self.started = time.monotonic()
        self.last_shown = -1.0

    def battle(self, seed, record):
        with self.lock:
            if record.get("won"):
                self.won[seed] = min(self.levels, self.won.get(seed, 0) + 1)
            self.show()

    def done(self, seed):
        with self.lock:
            self.finished += 1
            self.show(force=True)

    def show(self, force=False):
        if not self.enabled:
            return
        now = time.monotonic()
        # A pipe gets a line every few seconds rather than a redraw per battle.
        if not force and now - self.last_shown < (0.1 if self.tty else 5.0):
            return
        self.last_shown = now
        won = sum(self.won.values())
        width = 30
        filled = int(width * won / self.total)
        line = "[%s%s] %d/%d levels, runs done %d/%d, %.0f s" % (
            "#" * filled, "." * (width - filled), won, self.total, self.finished, self.runs, now - self.started)
        if self.tty:
            sys.stderr.write("\r" + line)
            if self.finished == self.runs:
                sys.stderr.write("\n")
        else:
            sys.stderr.write(line + "\n")
        sys.stderr.flush()


def parse_seeds(args):
    if args.seeds:
        try:
            return [int(s) for s in args.seeds.split(",") if s.strip()]
        except ValueError:
            raise SystemExit("simulate: --seeds takes whole numbers separated by commas, got '%s'" % args.seeds)
    return list(range(args.first_seed, args.first_seed + args.runs))


def main(argv):
    parser = argparse.ArgumentParser(description="Plays headless games with the autoplay bot; writes the balance report.")
    parser.add_argument("--game", default=os.path.join(ROOT, "build", "release", "src", "app", "dragons"),
                        help="the dragons program (default: build/release/src/app/dragons)")
    parser.add_argument("--profiles", default=",".join(PROFILES),
                        help="comma-separated bot profiles, each played with every seed (default: all four)")
    parser.add_argument("--runs", type=int, default=8, help="seeds per profile, from --first-seed on")
    parser.add_argument("--first-seed", type=int, default=1)
    parser.add_argument("--seeds", help="comma-separated seeds instead of --runs")
    parser.add_argument("--jobs", type=int, default=min(8, os.cpu_count() or 1), help="games at once (default 8, at most 8)")
    parser.add_argument("--to-level", type=int, default=230, help="stop a game once it has won this level")
    parser.add_argument("--budget", type=float, default=10800,
                        help="simulated seconds per game at most (default three hours of play)")
    parser.add_argument("--ads", choices=("skip", "take"), default="skip", help="the bot's advertisement policy")
    parser.add_argument("--from-save", help="start every game from this save file or data folder")
    parser.add_argument("--out", default=os.path.join(ROOT, "build", "balance"), help="report folder")
    parser.add_argument("--docs", action="store_true", help="also write docs/balance.md and docs/balance/*.png")
    parser.add_argument("--no-plots", action="store_true", help="skip the PNG plots")
    parser.add_argument("--plot-python", default="/usr/bin/python3" if os.path.exists("/usr/bin/python3")
                        else sys.executable, help="interpreter with matplotlib for the plots")
    parser.add_argument("--quiet", action="store_true", help="no progress bar")
    args = parser.parse_args(argv)

    if not os.access(args.game, os.X_OK):
        print("simulate: the game program is not there: %s" % args.game, file=sys.stderr)
        return 2
    if args.from_save and not os.path.exists(args.from_save):
        print("simulate: the save is not there: %s" % args.from_save, file=sys.stderr)
        return 2
    seeds = parse_seeds(args)
    profiles = [p.strip() for p in args.profiles.split(",") if p.strip()]
    unknown = [p for p in profiles if p not in PROFILES]
    if unknown or not profiles:
        print("simulate: --profiles takes %s, got '%s'" % (", ".join(PROFILES), args.profiles), file=sys.stderr)
        return 2
    # The machine is shared: never more than eight games at once.
    args.jobs = min(args.jobs, 8)
    if not seeds or args.jobs < 1 or args.to_level < 1 or args.budget <= 0:
        print("simulate: nothing to run (seeds, --jobs, --to-level and --budget must be positive)", file=sys.stderr)
        return 2

    games = [(p, s) for p in profiles for s in seeds]
    progress = Progress(len(games), args.to_level, not args.quiet)
    started = time.monotonic()
    with concurrent.futures.ThreadPoolExecutor(max_workers=min(args.jobs, len(games))) as pool:
        runs = list(pool.map(lambda g: play(args, g[0], g[1], progress), games))
    wall = time.monotonic() - started

    for run in runs:
        if run.error:
            print("simulate: %s seed %d: %s" % (run.profile, run.seed, run.error), file=sys.stderr)
    meta = {
        "runs": len(runs),
        "profiles": profiles,
        "seeds": seeds,
        "ads": args.ads,
        "to_level": args.to_level,
        "budget": args.budget,
        "from_save": bool(args.from_save),
        "jobs": min(args.jobs, len(games)),
        "wall": wall,
        "per_run": [{"profile": r.profile, "seed": r.seed, "wall": r.wall, "sim_time": r.sim_time, "battles": len(r.battles),
                     "fps": FRAME_RATE * r.sim_time / r.wall if r.wall > 0 else 0.0,
                     "reached": report.last_won_level(r.battles), "stopped": r.stopped, "error": r.error}
                    for r in runs],
    }
    written = report.write(args.out, {(r.profile, r.seed): r.battles for r in runs}, meta, plots=not args.no_plots,
                           plot_python=args.plot_python)
    if args.docs:
        report.publish(args.out, os.path.join(ROOT, "docs"))
    print("simulate: report in %s (%s)" % (args.out, ", ".join(sorted(written))))
    return 1 if any(r.error for r in runs) else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
