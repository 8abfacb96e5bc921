#!/usr/bin/env python3
"""Draws the balance report's plots from levels.csv with matplotlib:

    plots.py LEVELS_CSV OUT_DIR TARGET_LEVEL

tries.png (tries per level, mean and worst run), gold.png (gold before each level
against the cheapest unit's price) and strength.png (the board's combat value and
health against the opponents' attack and health).
"""

import csv
import statistics
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

BOSS_EVERY = 10


def load(path):
    levels = {}
    with open(path, newline="", encoding="utf-8") as f:
        for row in csv.DictReader(f):
            levels.setdefault(int(row["level"]), []).append(row)
    return dict(sorted(levels.items()))


def series(levels, field, how=statistics.fmean):
    xs, ys = [], []
    for lv, rows in levels.items():
        values = [float(r[field]) for r in rows if r[field] != ""]
        if values:
            xs.append(lv)
            ys.append(how(values))
    return xs, ys


def finish(fig, ax, path, target):
    ax.set_xlim(0, target + 1)
    ax.grid(True, alpha=0.3)
    ax.legend(loc="best", fontsize=8)
    fig.tight_layout()
    fig.savefig(path, dpi=100)
    plt.close(fig)


def main(csv_path, out_dir, target):
    levels = load(csv_path)

    fig, ax = plt.subplots(figsize=(10, 4))
    xs, mean_tries = series(levels, "tries")
    _, max_tries = series(levels, "tries", max)
    ax.bar(xs, max_tries, width=1.0, color="#f2b8a2", label="worst run")
    ax.plot(xs, mean_tries, color="#b33c1a", linewidth=1.2, label="mean of runs")
    bosses = [lv for lv in xs if lv % BOSS_EVERY == 0]
    ax.scatter(bosses, [mean_tries[xs.index(b)] for b in bosses], color="black", s=12, zorder=3, label="boss")
    ax.axhline(5, color="grey", linestyle="--", linewidth=0.8, label="five tries")
    ax.set_xlabel("level")
    ax.set_ylabel("tries until the first win")
    ax.set_title("Tries per level")
    finish(fig, ax, "%s/tries.png" % out_dir, target)

    fig, ax = plt.subplots(figsize=(10, 4))
    xs, gold = series(levels, "gold_before")
    _, cheapest = series(levels, "cheapest")
    ax.plot(xs, gold, color="#c49a00", label="gold before the level (mean)")
    ax.plot(xs, cheapest, color="#555555", linestyle="--", label="cheapest unit's price")
    ax.set_yscale("symlog", linthresh=10)
    ax.set_xlabel("level")
    ax.set_ylabel("gold")
    ax.set_title("Gold before each level")
    finish(fig, ax, "%s/gold.png" % out_dir, target)

    fig, (top, bottom) = plt.subplots(2, 1, figsize=(10, 7), sharex=True)
    for ax, mine, theirs, what in ((top, "combat", "opponent_attack", "attack"),
                                   (bottom, "user_hp", "opponent_hp", "health")):
        xs, ys = series(levels, mine)
        top_label = "board's combat value" if what == "attack" else "board's health"
        ax.plot(xs, ys, color="#1f5fa8", label=top_label + " (mean)")
        xs, ys = series(levels, theirs)
        ax.plot(xs, ys, color="#b33c1a", label="opponents' total %s" % what)
        ax.set_yscale("log")
        ax.set_ylabel(what)
        ax.set_xlim(0, target + 1)
        ax.grid(True, alpha=0.3)
        ax.legend(loc="best", fontsize=8)
    top.set_title("Combat value against opponent strength")
    bottom.set_xlabel("level")
    fig.tight_layout()
    fig.savefig("%s/strength.png" % out_dir, dpi=100)
    plt.close(fig)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit("usage: plots.py LEVELS_CSV OUT_DIR TARGET_LEVEL")
    main(sys.argv[1], sys.argv[2], int(sys.argv[3]))
