"""The balance report: per-level rows from the bot's battle records, the CSV files, the
Markdown summary with its target checks, and the plots (drawn by plots.py).

Only the standard library here, so that the bookkeeping runs under any Python 3; the
plots run under an interpreter that has matplotlib.
"""

import csv
import os
import shutil
import statistics
import subprocess

BATTLE_FIELDS = ["seed", "battle", "level", "won", "readyTime", "startTime", "endTime", "goldReady", "goldStart",
                 "cheapest", "freeCells", "combat", "userHp", "bossHp", "bossAttack", "bossCount", "battleGold",
                 "dragon", "warrior", "ads", "adsTotal", "board"]
LEVEL_FIELDS = ["seed", "level", "won", "tries", "losses", "sim_time", "gold_before", "gold_after", "cheapest",
                "combat", "combat_win", "user_hp", "opponent_attack", "opponent_hp", "opponents", "dragon",
                "warrior", "ads", "starved"]
PLOTS = [("tries.png", "Tries per level"), ("gold.png", "Gold before each level"),
         ("strength.png", "Combat value against opponent strength")]
BOSS_EVERY = 10
STRETCH = 20
MAX_TRIES = 5


def last_won_level(battles):
    won = [b["level"] for b in battles if b.get("won")]
    return max(won) if won else 0


def level_rows(seed, battles):
    """One row per level the run played: its tries until the first win (the win
    included), or, for the level it was still on when it ended, its tries so far."""
    rows = []
    pending = []
    previous_end = 0.0
    adds_before = 0
    first = True
    for i, b in enumerate(battles):
        pending.append(b)
        if not b.get("won"):
            continue
        rows.append(make_row(seed, pending, True, previous_end if not first else None, adds_before,
                             battles[i + 1] if i + 1 < len(battles) else None))
        previous_end = float(b["endTime"])
        adds_before = int(b.get("adsTotal", 0))
        first = False
        pending = []
    if pending:
        rows.append(make_row(seed, pending, False, previous_end if not first else None, adds_before, None))
    return rows


def make_row(seed, tries, won, start, ads_before, following):
    first, last = tries[0], tries[-1]
    # A run's first level counts from the game's start (loading and the tutorial are
    # part of a new player's first level).
    begin = start if start is not None else 0.0
    return {
        "seed": seed,
        "level": int(first["level"]),
        "won": int(won),
        "tries": len(tries),
        "losses": len(tries) - (1 if won else 0),
        "sim_time": round(float(last["endTime"]) - begin, 3),
        "gold_before": first["goldReady"],
        "gold_after": following["goldReady"] if following else "",
        "cheapest": first["cheapest"],
        "combat": first["combat"],
        "combat_win": last["combat"],
        "user_hp": first["userHp"],
        "opponent_attack": first["bossAttack"],
        "opponent_hp": first["bossHp"],
        "opponents": first["bossCount"],
        "dragon": last["dragon"],
        "warrior": last["warrior"],
        "ads": int(last.get("adsTotal", 0)) - ads_before,
        "starved": sum(1 for t in tries if float(t["goldReady"]) < float(t["cheapest"])),
    }


def pressure(row):
    """The opponents' strength over the board's: health times attack on both sides."""
    board = float(row["user_hp"]) * float(row["combat"])
    return float(row["opponent_hp"]) * float(row["opponent_attack"]) / board if board > 0 else 0.0


def starved_streak(battles):
    """The most battles in a row that began with less gold than the cheapest unit."""
    best = run = 0
    for b in battles:
        run = run + 1 if float(b["goldReady"]) < float(b["cheapest"]) else 0
        best = max(best, run)
    return best


def write_csv(path, fields, rows):
    with open(path, "w", newline="", encoding="utf-8") as f:
        writer = csv.DictWriter(f, fieldnames=fields, extrasaction="ignore", lineterminator="\n")
        writer.writeheader()
        writer.writerows(rows)


def by_level(rows):
    levels = {}
    for r in rows:
        levels.setdefault(r["level"], []).append(r)
    return dict(sorted(levels.items()))


def mean(values, default=None):
    values = [float(v) for v in values if v != ""]
    return statistics.fmean(values) if values else default


def fmt(x, digits=1):
    if x == "" or x is None:
        return "-"
    x = float(x)
    if abs(x) >= 1e5:
        return "%.3g" % x
    return ("%." + str(digits) + "f") % x


def checks(rows, battles_by_seed, meta):
    """The balance targets, each with whether it held and the figures behind it."""
    target = meta["to_level"]
    seeds = list(battles_by_seed)
    levels = by_level(rows)
    won_rows = [r for r in rows if r["won"]]
    reached = {s: last_won_level(b) for s, b in battles_by_seed.items()}
    start_level = min((r["level"] for r in rows), default=1)
    out = []

    early = [r for r in rows if r["level"] <= 10]
    bad = [r for r in early if r["tries"] > 1 or not r["won"]]
    out.append(("Levels 1 to 10 won at the first try", not bad and bool(early) and start_level == 1,
                "%d of %d level plays needed more than one try (most tries %d)" % (
                    len(bad), len(early), max((r["tries"] for r in early), default=0))))

    over = [r for r in rows if r["tries"] > MAX_TRIES]
    short = [s for s in seeds if reached[s] < target]
    most = max((r["tries"] for r in rows), default=0)
    out.append(("Every level up to %d won within %d tries" % (target, MAX_TRIES), not over and not short,
                "most tries %d; %d level plays over %d; runs short of level %d: %s" % (
                    most, len(over), MAX_TRIES, target,
                    ", ".join("seed %d at %d" % (s, reached[s] + 1) for s in short) or "none")))

    ads = sum(r["ads"] for r in rows)
    if meta["ads"] == "skip":
        out.append(("No level needs advertisements to pass", not short,
                    "the bot took no advertisement; %s" % (
                        "every run reached level %d" % target if not short else "%d runs stalled" % len(short))))
    else:
        out.append(("No level needs advertisements to pass", None,
                    "not judged with advertisements taken (%d taken); run with --ads skip" % ads))

    stretches = []
    for lo in range(STRETCH, target + 1, STRETCH):
        hi = min(target, lo + STRETCH - 1)
        per_seed = []
        for s in seeds:
            mine = [r for r in rows if r["seed"] == s and lo <= r["level"] <= hi]
            if mine and max(r["level"] for r in mine) >= hi and all(r["won"] for r in mine):
                per_seed.append(sum(r["losses"] for r in mine))
        stretches.append((lo, hi, per_seed))
    judged = [st for st in stretches if st[2]]
    flat = [st for st in judged if min(st[2]) < 1]
    out.append(("At least one loss in every stretch of %d levels from level %d" % (STRETCH, STRETCH),
                (not flat) if judged else None,
                "%d stretches judged; without a loss in some run: %s" % (
                    len(judged), ", ".join("%d-%d (%d of %d runs)" % (lo, hi, sum(1 for x in ps if x < 1), len(ps))
                                           for lo, hi, ps in flat) or "none")))

    # A boss is harder when its line-up weighs more against the board the player
    # brings (opponents' health x attack over the board's health x combat value) than
    # the levels within five of it do, and it takes no fewer tries than they do.
    boss_lines = []
    softer = []
    for b in range(BOSS_EVERY, target + 1, BOSS_EVERY):
        if b not in levels:
            continue
        around = [r for lv in range(b - 5, b + 6) if lv != b and lv % BOSS_EVERY and lv in levels
                  for r in levels[lv]]
        if not around:
            continue
        bt, at = mean(r["tries"] for r in levels[b]), mean(r["tries"] for r in around)
        bp, ap = mean(pressure(r) for r in levels[b]), mean(pressure(r) for r in around)
        boss_lines.append((b, bt, at, bp, ap))
        if bp <= ap or bt < at:
            softer.append(b)
    out.append(("Bosses harder than the levels around them", (not softer) if boss_lines else None,
                "bosses whose line-up weighs no more against the board than levels b-5..b+5, or that take "
                "fewer tries: %s; bosses that took more tries than their neighbours: %d of %d" % (
                    ", ".join(str(b) for b in softer) or "none", sum(1 for x in boss_lines if x[1] > x[2]),
                    len(boss_lines))))

    streaks = {s: starved_streak(b) for s, b in battles_by_seed.items()}
    worst = max(streaks.values(), default=0)
    out.append(("Never more than one battle without gold for the cheapest unit", worst <= 1,
                "longest stretch of battles begun below the cheapest price: %d (per run: %s)" % (
                    worst, ", ".join("%d" % v for v in streaks.values()))))
    return out, boss_lines, reached, len(won_rows)


def summary(rows, battles_by_seed, meta, image_prefix):
    result, boss_lines, reached, won_count = checks(rows, battles_by_seed, meta)
    levels = by_level(rows)
    lines = ["# Balance report", "", "Written by tools/simulate/simulate.py; levels.csv and battles.csv beside "
             "summary.md hold the raw rows.", ""]
    per_run = meta["per_run"]
    sim = sum(r["sim_time"] for r in per_run)
    fps = [r["fps"] for r in per_run if r["fps"] > 0]
    lines += [
        "Autoplay bot, advertisements %s, %d runs (seeds %s), %s, target level %d, budget %.0f simulated seconds "
        "per run." % ("taken" if meta["ads"] == "take" else "never taken", meta["runs"],
                      ", ".join(str(s) for s in meta["seeds"]), "from a given save" if meta["from_save"]
                      else "from a new save", meta["to_level"], meta["budget"]),
        "",
        "Timing: %.1f s wall for all runs, %d at once; %.0f simulated seconds in all; per process %.0f simulated "
        "frames per second on average (%.0f to %.0f)." % (
            meta["wall"], meta["jobs"], sim, mean(fps, 0), min(fps, default=0), max(fps, default=0)),
        "",
    ]
    runs = list(battles_by_seed.values())
    if len(runs) > 1 and all(r == runs[0] for r in runs[1:]):
        # The battle itself draws no random number; the seed only moves floating
        # numbers and picks tips and match line-ups, none of which a campaign win
        # depends on.
        lines += ["All runs played the same battles: with the bot's fixed choices a campaign does not depend on the "
                  "seed.", ""]
    lines += [
        "| seed | level reached | battles | simulated time (s) | wall (s) | frames per second |",
        "|---:|---:|---:|---:|---:|---:|",
    ]
    for r in per_run:
        lines.append("| %d | %d | %d | %.0f | %.1f | %.0f |" % (r["seed"], r["reached"], r["battles"], r["sim_time"],
                                                              r["wall"], r["fps"]))
    lines += ["", "## Targets", "", "| target | held | figures |", "|---|---|---|"]
    for name, held, text in result:
        lines.append("| %s | %s | %s |" % (name, "-" if held is None else ("yes" if held else "**no**"), text))

    def level_table(selected, title):
        out = ["", "## " + title, "",
               "| level | tries (mean / max) | time (s) | gold before | gold after | combat value | opponents' "
               "attack | opponents' health | dragon / warrior |",
               "|---:|---:|---:|---:|---:|---:|---:|---:|---:|"]
        for lv in selected:
            rs = levels[lv]
            out.append("| %d | %s / %d | %s | %s | %s | %s | %s | %s | %s / %s |" % (
                lv, fmt(mean(r["tries"] for r in rs), 2), max(r["tries"] for r in rs),
                fmt(mean(r["sim_time"] for r in rs)), fmt(mean(r["gold_before"] for r in rs)),
                fmt(mean(r["gold_after"] for r in rs)), fmt(mean(r["combat"] for r in rs), 0),
                fmt(mean(r["opponent_attack"] for r in rs), 0), fmt(mean(r["opponent_hp"] for r in rs), 0),
                fmt(mean(r["dragon"] for r in rs), 1), fmt(mean(r["warrior"] for r in rs), 1)))
        return out

    lines += level_table([lv for lv in levels if lv <= 10], "Levels 1 to 10")
    lines += ["", "## Bosses", "", "Every tenth level's boss against the levels within five of it.", "",
              "Pressure: the opponents' total health times total attack over the board's total health times "
              "combat value, at the first try.", "",
              "| level | tries (mean) | tries around | pressure | pressure around |",
              "|---:|---:|---:|---:|---:|"]
    for b, bt, at, bp, ap in boss_lines:
        lines.append("| %d | %s | %s | %s | %s |" % (b, fmt(bt, 2), fmt(at, 2), fmt(bp, 2), fmt(ap, 2)))

    worst = sorted(levels, key=lambda lv: (-mean(r["tries"] for r in levels[lv]),
                                           -max(r["tries"] for r in levels[lv]), lv))[:10]
    lines += level_table(worst, "The worst levels")

    lines += ["", "## Where progress stalls", ""]
    short = [(s, lv) for s, lv in reached.items() if lv < meta["to_level"]]
    for s, lv in short:
        mine = [r for r in rows if r["seed"] == s and not r["won"]]
        tries = mine[-1]["tries"] - 1 if mine else 0
        lines.append("- seed %d stopped at level %d after %d lost tries there." % (s, lv + 1, tries))
    if not short:
        lines.append("- Every run reached level %d." % meta["to_level"])
    hard = [lv for lv in levels if max(r["tries"] for r in levels[lv]) > MAX_TRIES]
    if hard:
        lines.append("- Levels with more than %d tries in some run: %s." % (MAX_TRIES, ", ".join(str(x) for x in hard)))
    losses = {}
    for lo in range(1, meta["to_level"] + 1, STRETCH):
        losses[lo] = sum(r["losses"] for r in rows if lo <= r["level"] < lo + STRETCH)
    lines.append("- Lost battles per %d levels (all runs): %s." % (
        STRETCH, ", ".join("%d-%d: %d" % (lo, min(meta["to_level"], lo + STRETCH - 1), n) for lo, n in losses.items())))
    lines.append("- %d levels won in all, %d battles." % (won_count, sum(len(b) for b in battles_by_seed.values())))

    if image_prefix is not None:
        lines += ["", "## Plots", ""]
        for name, title in PLOTS:
            lines += ["![%s](%s%s)" % (title, image_prefix, name), ""]
    return "\n".join(lines).rstrip() + "\n"


def write(out_dir, battles_by_seed, meta, plots=True, plot_python="python3"):
    """Writes the CSVs, the plots and summary.md into out_dir; returns the file names."""
    os.makedirs(out_dir, exist_ok=True)
    # The board's 15 cells (unit ids, -1 where empty) as one field.
    battle_rows = [dict(b, seed=s, board=";".join(str(c) for c in b.get("board", [])))
                   for s, bs in battles_by_seed.items() for b in bs]
    rows = [r for s, bs in battles_by_seed.items() for r in level_rows(s, bs)]
    write_csv(os.path.join(out_dir, "battles.csv"), BATTLE_FIELDS, battle_rows)
    write_csv(os.path.join(out_dir, "levels.csv"), LEVEL_FIELDS, rows)
    written = ["battles.csv", "levels.csv"]
    drew = False
    if plots and rows:
        done = subprocess.run([plot_python, os.path.join(os.path.dirname(os.path.abspath(__file__)), "plots.py"),
                               os.path.join(out_dir, "levels.csv"), out_dir, str(meta["to_level"])],
                              capture_output=True, text=True)
        if done.returncode == 0:
            drew = True
            written += [name for name, _ in PLOTS]
        else:
            print("simulate: the plots were not drawn: %s" % (done.stderr.strip().splitlines() or ["?"])[-1])
    with open(os.path.join(out_dir, "summary.md"), "w", encoding="utf-8") as f:
        f.write(summary(rows, battles_by_seed, meta, "" if drew else None))
    written.append("summary.md")
    meta_docs = os.path.join(out_dir, "summary-docs.md")
    with open(meta_docs, "w", encoding="utf-8") as f:
        f.write(summary(rows, battles_by_seed, meta, "balance/" if drew else None))
    return written


def publish(out_dir, docs_dir):
    """docs/balance.md and docs/balance/*.png from a report folder."""
    images = os.path.join(docs_dir, "balance")
    os.makedirs(images, exist_ok=True)
    shutil.copyfile(os.path.join(out_dir, "summary-docs.md"), os.path.join(docs_dir, "balance.md"))
    for name, _ in PLOTS:
        source = os.path.join(out_dir, name)
        if os.path.exists(source):
            shutil.copyfile(source, os.path.join(images, name))
