"""The balance simulator against the real program: a run of levels 1-3 with two
profiles and two seeds is reproducible, its seeds play differently, its rows add up,
and the report files are written and well formed; the per-level bookkeeping and the
goals' measures on fixtures of battles. Usage: simulate_test.py PROGRAM TOOL_DIR"""

import csv
import os
import subprocess
import sys
import tempfile

# The plotting library keeps its settings and font cache in a folder of this run, not
# under HOME (the report's plots run in child processes, which inherit it).
_plot_config = tempfile.TemporaryDirectory()
os.environ["MPLCONFIGDIR"] = _plot_config.name

sys.path.insert(0, sys.argv[2])
import report  # noqa: E402

SIMULATE = os.path.join(sys.argv[2], "simulate.py")


def battle(n, level, won, gold=10.0, cheapest=2.0, ads_total=0, end=None):
    return {"battle": n, "level": level, "won": won, "readyTime": 10.0 * n, "startTime": 10.0 * n + 2,
            "endTime": end if end is not None else 10.0 * n + 8, "goldReady": gold, "goldStart": 0.0,
            "cheapest": cheapest, "freeCells": 10, "combat": 5 * n, "userHp": 50, "bossHp": 40, "bossAttack": 8,
            "bossCount": 1, "battleGold": 6, "dragon": n, "warrior": 1, "ads": 0, "adsTotal": ads_total}


def check_bookkeeping():
    battles = [battle(1, 1, True, gold=2.0), battle(2, 2, False, gold=1.0, cheapest=2.2),
               battle(3, 2, False, gold=1.5, cheapest=2.2, ads_total=1), battle(4, 2, True, gold=9.0, ads_total=2),
               battle(5, 3, False, gold=30.0, ads_total=2)]
    rows = report.level_rows("casual", 7, battles)
    got = [(r["level"], r["won"], r["tries"], r["losses"], r["starved"], r["ads"]) for r in rows]
    assert got == [(1, 1, 1, 0, 0, 0), (2, 1, 3, 2, 2, 2), (3, 0, 1, 1, 0, 0)], got
    assert rows[0]["gold_after"] == 1.0 and rows[1]["gold_before"] == 1.0 and rows[1]["gold_after"] == 30.0, rows
    assert rows[2]["gold_after"] == "", "a level still under way has no gold after it"
    assert rows[0]["sim_time"] == 18.0 and rows[1]["sim_time"] == 48.0 - 18.0, rows
    assert rows[1]["combat"] == 10 and rows[1]["combat_win"] == 20, "first try and winning try"
    assert report.starved_streak(battles) == 2
    assert report.loss_streak(battles) == 2
    assert rows[1]["battle_gold"] == 6 and rows[2]["battle_gold"] == "", "a win's gold; none for a level not won"


def check_measures():
    assert [report.percentile([1, 1, 1, 1, 1, 1, 1, 1, 2, 9], q) for q in (0.5, 0.9, 1.0)] == [1, 2, 9]
    assert report.percentile([], 0.9) == 0
    top = report.TOP_UNITS[0]
    cases = [([1, 2, 51], True), ([1, 2, -1], False), ([3, 3, 51], False), ([top, top, 51], True), ([], False)]
    for board, stuck in cases:
        assert report.stuck(board) == stuck, board

    def win(level, combat, gold):
        return dict(battle(1, level, True), combat=combat, battleGold=gold)
    # A stronger board's win at the same level paying less is a fall; rounding is not.
    falls = report.gold_falls([win(5, 10, 40), win(5, 20, 30), win(6, 10, 40), win(6, 20, 39.5), win(7, 30, 10)])
    assert falls == [(5, 40.0, 30.0)], falls


def read_csv(path):
    with open(path, newline="", encoding="utf-8") as f:
        reader = csv.DictReader(f)
        return reader.fieldnames, list(reader)


def simulate(program, out):
    done = subprocess.run([sys.executable, SIMULATE, "--game", program, "--profiles", "careful,casual", "--seeds",
                           "1,2", "--to-level", "3", "--budget", "600", "--out", out, "--quiet"],
                          capture_output=True, text=True, timeout=50)
    assert done.returncode == 0, done.stdout + done.stderr
    return done


def check_run(program):
    with tempfile.TemporaryDirectory() as a, tempfile.TemporaryDirectory() as b:
        simulate(program, a)
        simulate(program, b)
        for name in ("battles.csv", "levels.csv"):
            with open(os.path.join(a, name), encoding="utf-8") as fa, open(os.path.join(b, name), encoding="utf-8") as fb:
                assert fa.read() == fb.read(), "%s differs between two runs of the same seeds" % name

        fields, levels = read_csv(os.path.join(a, "levels.csv"))
        assert fields == report.LEVEL_FIELDS, fields
        runs = [(p, s) for p in ("careful", "casual") for s in ("1", "2")]
        assert [(r["profile"], r["seed"], r["level"], r["won"]) for r in levels] == [
            (p, s, str(lv), "1") for p, s in runs for lv in (1, 2, 3)], levels
        fields, battles = read_csv(os.path.join(a, "battles.csv"))
        assert fields == report.BATTLE_FIELDS, fields
        times = {run: [r["endTime"] for r in battles if (r["profile"], r["seed"]) == run] for run in runs}
        assert times[("casual", "1")] != times[("casual", "2")], "the seed changes how the bot plays"
        for profile, seed in runs:
            mine = [r for r in battles if r["seed"] == seed and r["profile"] == profile]
            assert [int(r["battle"]) for r in mine] == list(range(1, len(mine) + 1)), mine
            assert sum(1 for r in mine if r["won"] == "True") == 3, "one win per level, and the run ended at 3"
            assert sum(int(r["tries"]) for r in levels if (r["profile"], r["seed"]) == (profile, seed)) == len(mine)
            ends = [float(r["endTime"]) for r in mine]
            assert ends == sorted(ends) and ends[-1] > 0, ends

        with open(os.path.join(a, "summary.md"), encoding="utf-8") as f:
            text = f.read()
        for heading in ("# Balance report", "## Goals", "## Profiles", "## Gold against prices", "## Where runs ended"):
            assert "\n" + heading + "\n" in "\n" + text, heading
        assert "| Every profile but hurried wins levels 1 to 10 at the first try | - |" in text, \
            "levels 1 to 3 alone do not judge the first ten"
        for profile in ("careful", "casual"):
            assert "\n| %s | 3 / 3 / 3 | 1 / 1 / 1 | 0 |" % profile in text, text
        # Plots need matplotlib under the plotting interpreter; the summary links them
        # only when they were drawn.
        if "## Plots" in text:
            for name, _ in report.PLOTS:
                with open(os.path.join(a, name), "rb") as f:
                    assert f.read(8) == b"\x89PNG\r\n\x1a\n", name
                assert "](%s)" % name in text, name


def check_errors(program):
    done = subprocess.run([sys.executable, SIMULATE, "--game", "/nonexistent/dragons"], capture_output=True, text=True)
    assert done.returncode == 2 and "the game program is not there" in done.stderr, done.stderr
    done = subprocess.run([sys.executable, SIMULATE, "--game", program, "--seeds", "1,x"], capture_output=True,
                          text=True)
    assert done.returncode != 0 and "--seeds takes whole numbers" in done.stderr, done.stderr
    done = subprocess.run([sys.executable, SIMULATE, "--game", program, "--profiles", "careful,lazy"],
                          capture_output=True, text=True)
    assert done.returncode == 2 and "--profiles takes" in done.stderr, done.stderr


def main(program):
    check_bookkeeping()
    check_measures()
    check_errors(program)
    check_run(program)
    print("simulate: ok")


if __name__ == "__main__":
    main(sys.argv[1])
