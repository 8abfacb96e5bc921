#!/usr/bin/env python3
"""Draws the balance report's plots with matplotlib, one line per profile (the median
of its seeds) and a band from the lowest to the highest seed:

    plots.py LEVELS_CSV BATTLES_CSV OUT_DIR TARGET_LEVEL

progress.png (level reached over play time), tries.png (tries per level) and gold.png
(gold before each level over the cheapest unit's price).
"""

import csv
import statistics
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

COLOURS = {"careful": "#1f5fa8", "casual": "#c49a00", "hurried": "#b33c1a", "ads": "#2e8b57"}


def read(path):
    with open(path, newline="", encoding="utf-8") as f:
        return list(csv.DictReader(f))


def by_profile(rows):
    out = {}
    for r in rows:
        out.setdefault(r["profile"], {}).setdefault(r["seed"], []).append(r)
    return out


def band(ax, xs, per_seed, profile):
    """per_seed: one list of values per x, one value per seed."""
    keep = [(x, v) for x, v in zip(xs, per_seed) if v]
    if not keep:
        return
    xs = [x for x, _ in keep]
    colour = COLOURS.get(profile, "#555555")
    ax.fill_between(xs, [min(v) for _, v in keep], [max(v) for _, v in keep], color=colour, alpha=0.2, linewidth=0)
    ax.plot(xs, [statistics.median(v) for _, v in keep], color=colour, linewidth=1.2, label=profile)


def finish(fig, ax, path, title, xlabel, ylabel):
    ax.set_title(title)
    ax.set_xlabel(xlabel)
    ax.set_ylabel(ylabel)
    ax.grid(True, alpha=0.3)
    ax.legend(loc="best", fontsize=8)
    fig.tight_layout()
    fig.savefig(path, dpi=100)
    plt.close(fig)


def level_series(seeds, field, target):
    """Per level 1..target: each seed's value of the field, where the seed played it."""
    xs = list(range(1, target + 1))
    values = []
    for lv in xs:
        at = []
        for rows in seeds.values():
            for r in rows:
                if int(r["level"]) == lv and r.get(field, r["gold_before"]) != "":
                    at.append(field_value(r, field))
        values.append(at)
    return xs, values


def field_value(row, field):
    if field == "gold_ratio":
        return float(row["gold_before"]) / max(0.1, float(row["cheapest"]))
    return float(row[field])


def main(levels_csv, battles_csv, out_dir, target):
    levels = by_profile(read(levels_csv))
    battles = by_profile(read(battles_csv))

    fig, ax = plt.subplots(figsize=(10, 4))
    for profile, seeds in battles.items():
        hours = [h / 4 for h in range(0, 1 + int(4 * max(float(r["endTime"]) for rs in seeds.values()
                                                             for r in rs) / 3600))]
        reached = []
        for h in hours:
            reached.append([max([int(r["level"]) for r in rs if r["won"] == "True" and float(r["endTime"]) <= h * 3600]
                                or [0]) for rs in seeds.values()])
        band(ax, hours, reached, profile)
    ax.axvline(3, color="grey", linestyle="--", linewidth=0.8)
    finish(fig, ax, "%s/progress.png" % out_dir, "Level reached over play time", "hours of play", "level won")

    fig, ax = plt.subplots(figsize=(10, 4))
    for profile, seeds in levels.items():
        band(ax, *level_series(seeds, "tries", target), profile)
    ax.axhline(8, color="grey", linestyle="--", linewidth=0.8)
    ax.set_xlim(0, target + 1)
    finish(fig, ax, "%s/tries.png" % out_dir, "Tries per level", "level", "tries until the first win")

    fig, ax = plt.subplots(figsize=(10, 4))
    for profile, seeds in levels.items():
        band(ax, *level_series(seeds, "gold_ratio", target), profile)
    ax.axhline(1, color="grey", linestyle="--", linewidth=0.8)
    ax.set_yscale("symlog", linthresh=1)
    ax.set_ylim(bottom=0)
    ax.set_xlim(0, target + 1)
    finish(fig, ax, "%s/gold.png" % out_dir, "Gold before each level over the cheapest price", "level",
           "gold / cheapest price")


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit("usage: plots.py LEVELS_CSV BATTLES_CSV OUT_DIR TARGET_LEVEL")
    main(sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]))
