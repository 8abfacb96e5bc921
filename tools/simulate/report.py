"""The balance report: per-level rows from the bot's battle records, the CSV files, the
Markdown summary with its target checks, and the plots (drawn by plots.py).

Only the standard library here, so that the bookkeeping runs under any Python 3; the
plots run under an interpreter that has matplotlib.
"""

import csv
import math
import os
import shutil
import statistics
import subprocess

BATTLE_FIELDS = ["profile", "seed", "battle", "level", "won", "readyTime", "startTime", "endTime", "goldReady", "goldStart",
                 "cheapest", "freeCells", "combat", "userHp", "bossHp", "bossAttack", "bossCount", "battleGold",
                 "dragon", "warrior", "ads", "adsTotal", "recycled", "board"]
LEVEL_FIELDS = ["profile", "seed", "level", "won", "tries", "losses", "sim_time", "gold_before", "gold_after", "cheapest",
                "combat", "combat_win", "user_hp", "opponent_attack", "opponent_hp", "opponents", "dragon",
                "warrior", "ads", "starved", "battle_gold"]
PLOTS = [("progress.png", "Level reached over play time"), ("tries.png", "Tries per level"),
         ("gold.png", "Gold before each level over the cheapest price")]
BOSS_EVERY = 10
MAX_LEVEL = 230
STRETCH = 20
MAX_TRIES = 8
P90_TRIES = 4
# Level 10's boss falls at the first try with levels 1 to 10; the walls start here.
FIRST_WALL = 20
PLAY_HOURS = 3
# A won battle pays between these many cheapest prices: enough to buy, not a flood.
PAY_RANGE = (1.0, 12.0)
# The hand-written reading of the latest report, beside it in docs/.
NOTES = "balance-notes.md"
# The top dragon and warrior: they merge no further.
TOP_UNITS = (50, 100)


def last_won_level(battles):
    won = [b["level"] for b in battles if b.get("won")]
    return max(won) if won else 0


def level_rows(profile, seed, battles):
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
        rows.append(make_row(profile, seed, pending, True, previous_end if not first else None, adds_before,
                             battles[i + 1] if i + 1 < len(battles) else None))
        previous_end = float(b["endTime"])
        adds_before = int(b.get("adsTotal", 0))
        first = False
        pending = []
    if pending:
        rows.append(make_row(profile, seed, pending, False, previous_end if not first else None, adds_before, None))
    return rows


def make_row(profile, seed, tries, won, start, ads_before, following):
    first, last = tries[0], tries[-1]
    # A run's first level counts from the game's start (loading and the tutorial are
    # part of a new player's first level).
    begin = start if start is not None else 0.0
    return {
        "profile": profile,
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
        "battle_gold": last.get("battleGold", "") if won else "",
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


def percentile(values, q):
    """The q-quantile (0..1) of the values, by the nearest rank."""
    values = sorted(values)
    if not values:
        return 0
    return values[min(len(values) - 1, max(0, int(math.ceil(q * len(values))) - 1))]


def median(values, default=0):
    values = [float(v) for v in values if v != ""]
    return statistics.median(values) if values else default


def loss_streak(battles):
    """The most battles lost in a row."""
    best = run = 0
    for b in battles:
        run = 0 if b.get("won") else run + 1
        best = max(best, run)
    return best


def stuck(board):
    """A board with every cell taken and no pair that merges (top-level units do not)."""
    if not board or any(c == -1 for c in board):
        return False
    ids = [c for c in board if c not in TOP_UNITS]
    return len(ids) == len(set(ids))


def won_at(battles, level):
    """The play time at which the run won the level; None if it never did."""
    for b in battles:
        if b.get("won") and int(b["level"]) >= level:
            return float(b["endTime"])
    return None


def profiles_of(runs):
    seen = []
    for profile, _ in runs:
        if profile not in seen:
            seen.append(profile)
    return seen


def gold_falls(battles):
    """Won battles at one level where the board was stronger and the pay lower than in
    another run's win there (past a gold of rounding): (level, weaker, stronger)."""
    wins = {}
    for b in battles:
        if b.get("won"):
            wins.setdefault(int(b["level"]), []).append((float(b["combat"]) * float(b["userHp"]),
                                                         float(b.get("battleGold", 0))))
    falls = []
    for level, ws in sorted(wins.items()):
        ws.sort()
        for i, (weak_power, weak_gold) in enumerate(ws):
            for strong_power, strong_gold in ws[i + 1:]:
                if strong_power > weak_power and strong_gold < weak_gold - max(1.0, 0.02 * weak_gold):
                    falls.append((level, weak_gold, strong_gold))
                    break
    return falls


def pay_ratios(rows):
    """Per stretch of levels: the median of a won level's battle gold over the cheapest
    price, for the levels whose battles the rows hold."""
    out = {}
    for r in rows:
        if r["won"] and float(r["cheapest"]) > 0 and r.get("battle_gold", "") != "":
            lo = 1 + (r["level"] - 1) // STRETCH * STRETCH
            out.setdefault(lo, []).append(float(r["battle_gold"]) / float(r["cheapest"]))
    return {lo: median(v) for lo, v in sorted(out.items())}


def profile_figures(profile, runs, rows, meta):
    """What the report says of one profile across its seeds."""
    mine = {key: b for key, b in runs.items() if key[0] == profile}
    prow = [r for r in rows if r["profile"] == profile]
    reached = [last_won_level(b) for b in mine.values()]
    tries = [r["tries"] for r in prow]
    to100 = [won_at(b, 100) for b in mine.values()]
    time_per_level = [r["sim_time"] for r in prow if r["won"]]
    return {
        "profile": profile,
        "seeds": len(mine),
        "reached": reached,
        "tries_median": median(tries, 0),
        "tries_p90": percentile(tries, 0.9),
        "tries_worst": max(tries, default=0),
        "loss_streak": max((loss_streak(b) for b in mine.values()), default=0),
        "starved": max((starved_streak(b) for b in mine.values()), default=0),
        "to100": to100,
        "time_per_level": median(time_per_level, 0),
        "stuck": sum(1 for b in mine.values() for x in b if stuck(x.get("board", []))),
        "recycled": sum(int(b[-1].get("recycled", 0)) for b in mine.values() if b),
        "ads": sum(int(b[-1].get("adsTotal", 0)) for b in mine.values() if b),
        "early_bad": sum(1 for r in prow if r["level"] <= 10 and (r["tries"] > 1 or not r["won"])),
        "early_plays": sum(1 for r in prow if r["level"] <= 10),
        "pay": pay_ratios(prow),
        "falls": gold_falls([x for b in mine.values() for x in b]),
    }


def boss_walls(runs, rows, profile):
    """Per boss from FIRST_WALL on: the seeds of the profile on which it took more tries than the mean of
    the ordinary levels within five of it, and the seeds that met it."""
    out = {}
    for (p, seed), _ in runs.items():
        if p != profile:
            continue
        mine = {r["level"]: r for r in rows if r["profile"] == p and r["seed"] == seed}
        for b in range(FIRST_WALL, MAX_LEVEL + 1, BOSS_EVERY):
            around = [mine[lv]["tries"] for lv in range(b - 5, b + 6) if lv % BOSS_EVERY and lv in mine]
            if b not in mine or not around:
                continue
            entry = out.setdefault(b, [0, 0])
            entry[0] += 1
            entry[1] += 1 if mine[b]["tries"] > statistics.fmean(around) else 0
    return out


def checks(rows, runs, meta):
    """The balance goals, each with whether it held and the figures behind it."""
    figures = [profile_figures(p, runs, rows, meta) for p in profiles_of(runs)]
    named = {f["profile"]: f for f in figures}
    patient = [f for f in figures if f["profile"] != "hurried"]
    full = meta["to_level"] >= 100 and meta["budget"] >= PLAY_HOURS * 3600
    out = []

    bad = ["%s %d of %d" % (f["profile"], f["early_bad"], f["early_plays"]) for f in patient if f["early_bad"]]
    out.append(("Every profile but hurried wins levels 1 to 10 at the first try",
                (not bad and all(f["early_plays"] for f in patient)) if meta["to_level"] >= 10 and not bad else
                (False if bad else None),
                "level plays of 1-10 with more than one try: %s" % (", ".join(bad) or "none")))

    def hours(t):
        return "never" if t is None else "%.2f h" % (t / 3600)

    late = [(f["profile"], t) for f in patient for t in f["to100"] if t is None or t > PLAY_HOURS * 3600]
    out.append(("Every profile but hurried reaches level 100 within %d hours of play" % PLAY_HOURS,
                (not late) if full else None,
                "slowest run to level 100 per profile: %s%s" % (
                    ", ".join("%s %s" % (f["profile"], hours(None if None in f["to100"] else max(f["to100"])))
                              for f in patient),
                    "" if full else " (not judged: the run was shorter than %d hours or level 100)" % PLAY_HOURS)))

    careful = named.get("careful")
    if careful:
        out.append(("Careful reaches level %d" % MAX_LEVEL,
                    min(careful["reached"]) >= MAX_LEVEL if meta["to_level"] >= MAX_LEVEL else None,
                    "levels reached by careful: %s" % ", ".join(str(x) for x in sorted(careful["reached"]))))

    over = [f for f in figures if f["tries_worst"] > MAX_TRIES or f["tries_p90"] > P90_TRIES]
    out.append(("No level takes more than %d tries, 90th percentile at most %d" % (MAX_TRIES, P90_TRIES),
                not over, "; ".join("%s: 90th percentile %d, worst %d" % (f["profile"], f["tries_p90"],
                                                                           f["tries_worst"]) for f in figures)))

    walls = boss_walls(runs, rows, "casual") if "casual" in named else {}
    soft = [b for b, (met, walled) in walls.items() if met and walled * 2 < met]
    forever = [(p, s, last_won_level(b) + 1) for (p, s), b in runs.items()
               if last_won_level(b) < meta["to_level"] and (last_won_level(b) + 1) % BOSS_EVERY == 0
               and sum(1 for x in b if int(x["level"]) == last_won_level(b) + 1) > MAX_TRIES]
    out.append(("Every boss a wall for at least half the casual seeds, none for ever",
                (not soft and not forever) if walls else None,
                "bosses below half: %s; bosses a run stopped at after more than %d tries: %s" % (
                    ", ".join("%d (%d of %d)" % (b, walls[b][1], walls[b][0]) for b in soft) or "none", MAX_TRIES,
                    ", ".join("%s seed %d at %d" % x for x in forever) or "none")))

    falls = [(f["profile"], x) for f in figures for x in f["falls"]]
    out.append(("A won battle pays no less for a stronger army at the same level", not falls,
                "wins paying less than a weaker board's win at the same level: %d%s" % (
                    len(falls), (" (first: %s level %d, %.0f against %.0f)" % (
                        falls[0][0], falls[0][1][0], falls[0][1][2], falls[0][1][1])) if falls else "")))

    low = [(f["profile"], lo, v) for f in figures for lo, v in f["pay"].items() if v < PAY_RANGE[0]]
    high = [(f["profile"], lo, v) for f in figures for lo, v in f["pay"].items() if v > PAY_RANGE[1]]
    ratios = [v for f in figures for v in f["pay"].values()]
    out.append(("Gold keeps pace with prices: a won battle pays %g to %g of the cheapest price in every stretch "
                "of %d levels" % (PAY_RANGE[0], PAY_RANGE[1], STRETCH), not low and not high and bool(ratios),
                "median pay over the cheapest price from %.2f to %.2f; outside: %s" % (
                    min(ratios, default=0), max(ratios, default=0),
                    ", ".join("%s %d-%d: %.2f" % (p, lo, lo + STRETCH - 1, v) for p, lo, v in low + high)
                    or "none")))

    starved = [f for f in figures if f["starved"] > 1]
    out.append(("Never more than one battle without gold for the cheapest unit", not starved,
                "longest stretch of battles begun below the cheapest price: %s" % ", ".join(
                    "%s %d" % (f["profile"], f["starved"]) for f in figures)))

    out.append(("No battle begun on a stuck board (full, nothing to merge)", all(f["stuck"] == 0 for f in figures),
                "battles begun stuck: %s; units recycled: %s" % (
                    ", ".join("%s %d" % (f["profile"], f["stuck"]) for f in figures),
                    ", ".join("%s %d" % (f["profile"], f["recycled"]) for f in figures))))
    return out, figures, walls


def summary(rows, runs, meta, image_prefix):
    result, figures, walls = checks(rows, runs, meta)
    lines = ["# Balance report", "", "Written by tools/simulate/simulate.py; levels.csv and battles.csv beside "
             "summary.md hold the raw rows.", ""]
    per_run = meta["per_run"]
    sim = sum(r["sim_time"] for r in per_run)
    fps = [r["fps"] for r in per_run if r["fps"] > 0]
    lines += [
        "Autoplay bot as %d profiles (%s) x %d seeds (%s), %s, target level %d, budget %.0f simulated seconds "
        "(%.1f hours of play) per run; advertisements %s except by the profile that takes every one." % (
            len(figures), ", ".join(f["profile"] for f in figures), len(meta["seeds"]),
            ", ".join(str(s) for s in meta["seeds"]), "from a given save" if meta["from_save"] else "from a new save",
            meta["to_level"], meta["budget"], meta["budget"] / 3600,
            "taken" if meta["ads"] == "take" else "never taken"),
        "",
        "Timing: %.1f s wall for all runs, %d at once; %.0f simulated seconds in all; per process %.0f simulated "
        "frames per second on average (%.0f to %.0f)." % (
            meta["wall"], meta["jobs"], sim, mean(fps, 0), min(fps, default=0), max(fps, default=0)),
        "",
        "## Goals", "", "| goal | held | figures |", "|---|---|---|"]
    for name, held, text in result:
        lines.append("| %s | %s | %s |" % (name, "-" if held is None else ("yes" if held else "**no**"), text))

    lines += ["", "## Profiles", "",
              "Level reached within the budget (lowest / median / highest of the seeds), tries per level over all "
              "level plays, the longest run of lost battles, the median play time per level won, and the play "
              "time to win level 100 (slowest seed).", "",
              "| profile | level reached | tries (median / 90th pct / worst) | longest losing run | time per level "
              "(s) | to level 100 | ads taken | recycled |",
              "|---|---:|---:|---:|---:|---:|---:|---:|"]
    for f in figures:
        t = None if None in f["to100"] else max(f["to100"], default=None)
        lines.append("| %s | %d / %s / %d | %s / %d / %d | %d | %s | %s | %d | %d |" % (
            f["profile"], min(f["reached"]), fmt(median(f["reached"]), 0), max(f["reached"]),
            fmt(f["tries_median"], 0), f["tries_p90"], f["tries_worst"], f["loss_streak"],
            fmt(f["time_per_level"]), "not reached" if t is None else "%.2f h" % (t / 3600), f["ads"], f["recycled"]))

    stretches = sorted({lo for f in figures for lo in f["pay"]})
    lines += ["", "## Gold against prices", "",
              "Median of a won battle's gold over the cheapest unit's price, per stretch of %d levels." % STRETCH, "",
              "| levels | " + " | ".join(f["profile"] for f in figures) + " |",
              "|---|" + "---:|" * len(figures)]
    for lo in stretches:
        lines.append("| %d-%d | %s |" % (lo, min(meta["to_level"], lo + STRETCH - 1), " | ".join(
            fmt(f["pay"].get(lo, ""), 2) for f in figures)))

    if walls:
        lines += ["", "## Bosses (casual)", "",
                  "Seeds of the casual profile on which a boss took more tries than the mean of the levels within "
                  "five of it.", "", "| boss | seeds walled / met |", "|---:|---:|"]
        for b, (met, walled) in sorted(walls.items()):
            lines.append("| %d | %d / %d |" % (b, walled, met))

    lines += ["", "## Where runs ended", ""]
    for r in per_run:
        lines.append("- %s seed %d: level %d reached, %d battles, %.0f s of play%s." % (
            r["profile"], r["seed"], r["reached"], r["battles"], r["sim_time"],
            ", stopped at the target" if r["stopped"] else ""))

    if image_prefix is not None:
        lines += ["", "## Plots", "", "One line per profile (the median of its seeds), the band from the lowest to "
                  "the highest seed.", ""]
        for name, title in PLOTS:
            lines += ["![%s](%s%s)" % (title, image_prefix, name), ""]
    return "\n".join(lines).rstrip() + "\n"


def write(out_dir, runs, meta, plots=True, plot_python="python3"):
    """Writes the CSVs, the plots and summary.md into out_dir; returns the file names.
    runs maps (profile, seed) to the run's battles."""
    os.makedirs(out_dir, exist_ok=True)
    # The board's 15 cells (unit ids, -1 where empty) as one field.
    battle_rows = [dict(b, profile=p, seed=s, board=";".join(str(c) for c in b.get("board", [])))
                   for (p, s), bs in runs.items() for b in bs]
    rows = [r for (p, s), bs in runs.items() for r in level_rows(p, s, bs)]
    write_csv(os.path.join(out_dir, "battles.csv"), BATTLE_FIELDS, battle_rows)
    write_csv(os.path.join(out_dir, "levels.csv"), LEVEL_FIELDS, rows)
    written = ["battles.csv", "levels.csv"]
    drew = False
    if plots and rows:
        done = subprocess.run([plot_python, os.path.join(os.path.dirname(os.path.abspath(__file__)), "plots.py"),
                               os.path.join(out_dir, "levels.csv"), os.path.join(out_dir, "battles.csv"), out_dir,
                               str(meta["to_level"])],
                              capture_output=True, text=True)
        if done.returncode == 0:
            drew = True
            written += [name for name, _ in PLOTS]
        else:
            print("simulate: the plots were not drawn: %s" % (done.stderr.strip().splitlines() or ["?"])[-1])
    with open(os.path.join(out_dir, "summary.md"), "w", encoding="utf-8") as f:
        f.write(summary(rows, runs, meta, "" if drew else None))
    written.append("summary.md")
    meta_docs = os.path.join(out_dir, "summary-docs.md")
    with open(meta_docs, "w", encoding="utf-8") as f:
        f.write(summary(rows, runs, meta, "balance/" if drew else None))
    return written


def publish(out_dir, docs_dir):
    """docs/balance.md and docs/balance/*.png from a report folder, with a link to the
    reading of the figures (docs/balance-notes.md) when there is one."""
    images = os.path.join(docs_dir, "balance")
    os.makedirs(images, exist_ok=True)
    with open(os.path.join(out_dir, "summary-docs.md"), encoding="utf-8") as f:
        text = f.read()
    if os.path.exists(os.path.join(docs_dir, NOTES)):
        text += "\nWhat the figures mean, the misses and the margins: [%s](%s).\n" % (NOTES, NOTES)
    with open(os.path.join(docs_dir, "balance.md"), "w", encoding="utf-8") as f:
        f.write(text)
    for name, _ in PLOTS:
        source = os.path.join(out_dir, name)
        if os.path.exists(source):
            shutil.copyfile(source, os.path.join(images, name))
