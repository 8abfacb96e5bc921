"""The board fit on a fixture of battles whose visits are known: what a boss battle adds
comes out as the wall, the base leaves the boss battles out, and the runs of one
report are followed apart; a report without boards is refused. Usage: fit_test.py TOOL_DIR"""

import csv
import os
import sys
import tempfile

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, sys.argv[1])
import fit  # noqa: E402


def board(dragons, warriors):
    """The cells a bot's merges leave: one unit per set bit of each count."""
    ids = [i + 1 for i in range(9) if dragons >> i & 1] + [51 + i for i in range(9) if warriors >> i & 1]
    return ids + [-1] * (15 - len(ids))


def fixture(seed):
    """Levels 1 to 40: a dragon bought after every ordinary battle, two dragons and a
    warrior after every battle at a boss; the bosses at 20 and 30 take two tries."""
    rows, dragons, warriors = [], 3, 2
    for level in range(1, 41):
        for won in ([False, True] if level in (20, 30) else [True]):
            cells = board(dragons, warriors)
            rows.append({"seed": seed, "battle": len(rows) + 1, "level": level, "won": won, "userHp": 60 * dragons + 40 * warriors,
                         "combat": 12 * dragons + 15 * warriors, "board": ";".join(map(str, cells))})
            if level % 10 == 0 and level >= 20:
                dragons, warriors = dragons + 2, warriors + 1
            else:
                dragons += 1
    return rows


def write(folder, rows, fields=None):
    with open(os.path.join(folder, "battles.csv"), "w", newline="", encoding="utf-8") as f:
        writer = csv.DictWriter(f, fieldnames=fields or list(rows[0]), extrasaction="ignore")
        writer.writeheader()
        writer.writerows(rows)


def main():
    rows = fixture(1)
    with tempfile.TemporaryDirectory() as d:
        # Two runs in one report: the step from one run's last battle to the next run's
        # first is no boss battle.
        write(d, rows + fixture(2))
        out = fit.fit_board([d])
        write(d, rows, [name for name in rows[0] if name != "board"])
        try:
            fit.fit_board([d])
            raise AssertionError("a report without boards was fitted")
        except SystemExit as e:
            assert "no board column" in str(e), e
    walls = (out["WALL_HEALTH"], out["WALL_DAMAGE"], out["WALL_DRAGONS"], out["WALL_WARRIORS"])
    assert walls == (160, 39, 2, 1), walls
    # Without the boss battles' visits the base buys one dragon an ordinary level: by
    # level 35, 3 dragons and the 32 bought after the levels before it but 20 and 30.
    base_dragons = fit.np.exp(sum(c * fit.np.log(35) ** i for i, c in enumerate(out["BASE_DRAGONS"])))
    assert abs(base_dragons - 35) < 0.5, base_dragons
    base, _ = fit.board_track(rows)
    assert tuple(base[40]) == (60 * 40 + 40 * 2, 12 * 40 + 15 * 2, 40, 2), base[40]
    check_walls()
    print("fit: ok")


def check_walls():
    """The boss factors bring each boss to the aim over the profile's median first-try
    board, on top of the factor the tables had; other profiles and later tries are not
    counted."""
    import types

    def fight(profile, seed, level, pressure, won=False):
        return {"profile": profile, "seed": seed, "battle": 1, "level": level, "won": won, "userHp": 100,
                "combat": 10, "bossHp": int(1000 * pressure), "bossAttack": 1, "board": "1;-1"}
    rows = [fight("casual", 1, 20, 1.2), fight("casual", 1, 20, 0.5, True), fight("casual", 2, 20, 0.8, True),
            fight("casual", 3, 20, 1.0, True), fight("careful", 1, 20, 9.0, True), fight("casual", 1, 25, 3.0, True)]
    with tempfile.TemporaryDirectory() as d:
        write(d, rows)
        out = fit.fit_walls(types.SimpleNamespace(reports=[d], profile="casual", aim=0.9))
    sys.path.insert(0, os.path.join(fit.ROOT, "tools", "tablegen"))
    import gendata
    assert out == {"BOSS_FIT": {20: round(gendata.BOSS_FIT[20] * 0.9 / 1.0, 3)}}, out


if __name__ == "__main__":
    main()
