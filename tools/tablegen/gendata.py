#!/usr/bin/env python3
"""Generates the game's balance workbook: data/tables/<sheet>.csv, one CSV per sheet.

The numbers come from the few formulas below, so that the balance can be tuned by
changing a constant and regenerating (the battle simulator is the judge). The CSVs are
committed; run this script after changing a formula:

    python3 tools/tablegen/gendata.py [OUT_DIR]      (default: data/tables)
    python3 tools/tablegen/gendata.py --check DIR    (exit 1 when DIR differs)

Formulas (L: a unit's level in its family, 1..50; l: a campaign level, 1..230;
p: a purchase level, 1..60). tools/simulate plays the game with the autoplay bot and
reports how the curve plays; the constants below were tuned on its report
(docs/balance.md).

  Player units. Dragons have ids 1..50 (melee, attackType 1), warriors ids 51..100
  (archers, attackType 2); merging two units of level L gives level L+1, the top
  level has nextLevelId -1. Health and damage double per level up to level 16, so a
  merge keeps the whole strength of the pair it replaces and frees a cell, and grow
  by 1.15 per level after it, so the top levels fit 32-bit integers:
      dragon  health = 60 * g(L)   damage = 12 * g(L)
      warrior health = 40 * g(L)   damage = 15 * g(L)
      g(L) = 2^(min(L,16)-1) * 1.15^max(0,L-16)
      gold for bringing one down (paid only when they stand on the opposing side of
      a match, spread over the hits) =  4 * 2 * 1.3^(L-1)
      scale          =  1 + 0.6 * (L-1) / 49
  Twelve models per family, each used for about four levels: dragons take the pools
  Player1..Player12, warriors Player13..Player24 (model = 1 + (L-1)*12 // 50).

  Opponents (ids above 100). Level l has its own opponent, id 100+l, of the model
  k(l) = min(24, 1 + (l-1) // 10) (the pool Enemy<k>); odd models fight in melee, even
  ones shoot arrows (their templates carry the arrow anchor). A line-up's strength is
  its total health times its total damage, aimed at a pressure times the board B(l)
  (total health times total damage) that the autoplay bot brings to the level's first
  try:
      B(l)        = fitted board (see the constants: what ordinary visits bought,
                    plus two dragons and a warrior for each of 1.9 battles expected
                    at every boss passed from level 20 on)
      ordinary    strength = B(l) * pressure(l) * (0.35 for archers, else 1);
                  pressure rises geometrically from 0.1 at level 1 to 0.5 at level
                  20 and stays there, so ordinary levels fall at the first try
  The n(l) = min(15, 1 + (l-1) // 5) opponents share it with health = 5 * damage (at
  least 45 and 9). Gold: each hit pays its share of its target's gold (the share of
  the target's health it takes), so a battle pays the gold of the opponents brought
  down, however strong the board that did it. A won battle pays for 1.2 dragons at
  the dragon price reached by then, at least 8 an opponent.
  Boss b (b = 1..23, level 10b) has id 330+b and the pool Boss<1 + (b-1)*9 // 23>,
  fights alone at the centre, in melee:
      damage      = board health / 30, so the fight lasts about thirty boss hits
      health      = T * margin * B / damage,
      ln T        = -0.2111 + 0.4594 * top share   (what the board can just beat)
      margin      = exp(growth - 0.015), growth = what one lost fight adds to the
                    board's health and damage, over them
  The top share is the strongest unit's part of the board's health, from the bought
  counts (merges leave them in binary), averaged over a small spread of the counts: a
  board with one big unit beats a stronger boss. The first try falls short, a later
  one gets through; the simulator's report holds the figures. Gold: bringing the boss
  down pays 1.3 times two dragons and a warrior, a lost fight the share of its health
  taken. Level 10's boss stands at a pressure of 0.25 and pays 1.3 times four units.
  Each boss's health is then corrected by a measured factor (BOSS_FIT) that puts it at
  the edge of what a casual player's board beats.

  Campaign line-ups (15 spawn points, -1 where empty): placed from the front centre
  outwards (SPAWN_ORDER).

  Match line-ups (24): line-up m fields min(15, 3 + (m-1) % 6) player units of level
  1 + (m-1) // 6, dragons and warriors alternating, every third unit one level higher.
  The draw ignores the player's level and the button shows from level 3 on, so the
  line-ups stay near an early board: with doubling per level, anything higher could
  not be beaten for most of the campaign.
  The match draw never picks the line-up whose key equals the count, so the last one
  is a spare.

  Prices: dragon = 2 * 1.08^(p-1), warrior = 3 * 1.08^(p-1), to one decimal.
  Scenes 1..5: 2 is the default; 3, 4 and 5 show the gold, health and attack bonuses.

Economy: the first dragon costs the starting 2 gold; prices reach their cap (188 /
282) at price level 60 (59 purchases of a kind, or player level 60); an ordinary
battle pays for one or two
units, a boss fight for three, fewer than the four a visit allows. Few purchases keep
the board small next to what a lost boss fight adds, and keep the warriors bought
below 127 and the dragons below 511 through level 230: a board of fifteen different
units has no free cell and nothing to merge, so it could neither buy nor win again.
"""

import csv
import io
import math
import os
import sys

UNIT_LEVELS = 50
# Health and damage grow by UNIT_GROWTH per merge level up to UNIT_GROWTH_KNEE, then by
# UNIT_LATE_GROWTH, so the top levels still fit the tables' 32-bit integers.
UNIT_GROWTH = 2.0
UNIT_GROWTH_KNEE = 16
UNIT_LATE_GROWTH = 1.15
UNIT_GOLD_GROWTH = 1.3
# A match opponent's gold is paid over the hits that bring it down: about this many.
MATCH_HITS_PER_UNIT = 4
ENEMY_KINDS = 24
MAX_LEVEL = 230
BOSSES = MAX_LEVEL // 10
SPAWN_POINTS = 15
SPAWN_ORDER = [7, 6, 8, 5, 9, 4, 10, 3, 11, 2, 12, 1, 13, 0, 14]
MATCHES = 24
PRICE_LEVELS = 60
PRICE_GROWTH = 1.08
WARRIOR_PRICE = 3.0  # the first warrior's price; the first dragon costs 2

# Opponent strength. A line-up's strength is its total health times its total damage; a
# level aims at a multiple (its pressure) of the board a player brings to it. A visit
# buys at most two dragons and two warriors (then the gold buttons turn into
# advertisement buttons) and merges keep a board's totals, so the board is what the
# visits bought. The autoplay bot's boards, as the balance simulator recorded them,
# are fitted here (ln of a total, a polynomial in ln l):
#   EARLY_BOARD_*   the board at levels 1 to 10 (health, damage);
#   BASE_*          what the visits after ordinary levels have bought by level l
#                   (health, damage, dragons bought, warriors bought);
#   WALL_*          what one battle at a boss adds: its pay buys two dragons and a
#                   warrior (health, damage, dragons, warriors);
# and the board at a level's first try is BASE plus WALL for WALL_BATTLES battles at
# each boss passed from level 20 on.
EARLY_BOARD_HEALTH = (4.32751, 2.34265, -0.53943, 0.0586)
EARLY_BOARD_DAMAGE = (3.05441, 2.37678, -0.56074, 0.06053)
BASE_HEALTH = (2.215328, 4.308255, -1.167672, 0.142481, -0.004784)
BASE_DAMAGE = (1.25923, 3.815299, -0.911807, 0.086873, -0.000771)
BASE_DRAGONS = (-3.175923, 5.403606, -1.744589, 0.271101, -0.014422)
BASE_WARRIORS = (-0.781525, 2.159333, -0.119979, -0.067653, 0.008629)
WALL_HEALTH = 2 * 60 + 40
WALL_DAMAGE = 2 * 12 + 15
WALL_DRAGONS = 2
WALL_WARRIORS = 1
WALL_BATTLES = 1.9
FIRST_WALL = 20  # the first boss that stands in the way; level 10's falls at once
EARLY_LEVELS = 10  # the levels the EARLY_BOARD fits cover
# Ordinary opponents: the pressure rises geometrically from EARLY_PRESSURE at level 1
# to PRESSURE at PRESSURE_LEVEL and stays there, well below what the board can beat,
# so that ordinary levels fall at the first try; line-ups of archers, which stand
# behind their front line and fight better than the formula says, get RANGED_STRENGTH
# of it.
EARLY_PRESSURE = 0.1
PRESSURE = 0.5
PRESSURE_LEVEL = 20
RANGED_STRENGTH = 0.35
HEALTH_PER_DAMAGE = 5.0  # ordinary opponents' health over their damage per hit
# The weakest opponent still takes a few hits, so the first battles last a moment.
FIRST_DAMAGE = 9.0
# Opponents per level: one more every COUNT_STEP levels, up to the 15 spawn points.
COUNT_STEP = 5
# Gold of an ordinary opponent (its hits pay it in shares): a won battle pays for about
# PURCHASES_PER_BATTLE dragons at the dragon price the player has reached (prices
# rise with each purchase); never below GOLD_FLOOR an opponent. One or two purchases a visit keep a board small next to
# what a visit at a boss adds, so that a lost boss fight leaves the board measurably
# stronger for the next try.
PURCHASES_PER_BATTLE = 1.2
GOLD_FLOOR = 8
# Bosses fight alone at the centre. Damage: the board's health over BOSS_HITS, so the
# fight lasts long enough for the whole board to play its part. Health: what the
# board can just beat (BOSS_THRESHOLD below) times a margin of BOSS_MARGIN_TRIES
# tries' growth (the board a lost fight adds, over the board) and BOSS_MARGIN_OFFSET:
# the first try falls short and a later one gets through. A board whose strongest
# unit holds more of its health beats a stronger boss: the simulator's measured
# thresholds fit ln(pressure) = BOSS_THRESHOLD[0] + BOSS_THRESHOLD[1] * top share,
# the top share computed from the bought counts, averaged over TOP_SPREAD of their
# spread. Gold: bringing the boss down pays BOSS_GOLD visits (two dragons and
# BOSS_WARRIORS warriors); a lost fight pays the share of its health taken.
# The fits come from tools/simulate/fit.py; WALL_BATTLES and the two margins were then
# picked by simulating a small grid of them (the campaign is deterministic, and late in
# it a lost fight adds little, so a boss is a wall only inside a narrow band).
BOSS_HITS = 30.0
BOSS_THRESHOLD = (-0.2111, 0.4594)
BOSS_MARGIN_TRIES = 1.0
BOSS_MARGIN_OFFSET = -0.015
TOP_SPREAD = 0.03
# Each boss's health, times what brings the board a casual player brings to its first
# try (the balance report's casual profile, median of the seeds) to BOSS_AIM times that
# board: just inside what it beats, so that the first try is won more often than lost
# and a lost one is followed by a win on a board a little different each time (late
# in the campaign a lost fight adds too little to the board to climb a higher wall). From
# `fit.py walls` on a report played with the tables these factors made, taken half
# way (the geometric mean of the old and the fitted factor): a boss's health moves the
# gold of its lost fights and so the boards brought to the bosses after it.
BOSS_AIM = 0.95
BOSS_FIT = {20: 0.347, 30: 0.439, 40: 0.51, 50: 0.525, 60: 0.698, 70: 0.773, 80: 0.747, 90: 0.759, 100: 0.738,
            110: 0.749, 120: 0.811, 130: 0.852, 140: 0.85, 150: 0.839, 160: 0.826, 170: 0.838, 180: 0.7,
            190: 0.701, 200: 0.716, 210: 0.724, 220: 0.715, 230: 0.72}
BOSS_GOLD = 1.3
BOSS_WARRIORS = 1
# Level 10's boss: a pressure of 0.25, worth BOSS_GOLD times four units.
FIRST_BOSS_PRESSURE = 0.25

DRAGON_MODELS = ["幼龙", "火龙", "冰龙", "雷龙", "岩龙", "风龙", "毒龙", "暗龙", "金龙", "圣龙", "虚空龙", "龙王"]
WARRIOR_MODELS = ["弓手", "猎手", "游侠", "射手", "神射手", "风行者", "影弓手", "银弓手", "鹰眼", "星弓手", "圣射手", "弓王"]
ENEMY_NAMES = ["哥布林", "骷髅兵", "野狼", "蝙蝠", "史莱姆", "豺狼人", "巨蜘蛛", "幽灵", "石像鬼", "兽人",
               "蜥蜴人", "木乃伊", "巨魔", "食人魔", "亡灵法师", "地狱犬", "岩石巨人", "冰霜巨人", "火焰元素",
               "暗影刺客", "死亡骑士", "炎魔", "深渊领主", "魔王"]
BOSS_NAMES = ["哥布林王", "骷髅王", "狼王", "血蝠王", "史莱姆王", "豺狼首领", "蛛后", "幽灵王", "石像鬼王",
              "兽人酋长", "蜥蜴王", "法老", "巨魔王", "食人魔王", "巫妖", "三头犬", "山岭巨人", "霜巨人王",
              "火焰领主", "影王", "死亡领主", "炎魔王", "深渊魔王"]


def num(x):
    """A float as the table tool prints it (shortest form, no trailing .0)."""
    return "%.7g" % x


def grow(base, rate, steps):
    return int(round(base * rate ** steps))


def unit_stat(base, level):
    early = min(level, UNIT_GROWTH_KNEE) - 1
    late = max(0, level - UNIT_GROWTH_KNEE)
    return int(round(base * UNIT_GROWTH ** early * UNIT_LATE_GROWTH ** late))


def enemy_kind(level):
    """The model (pool and name) of a level's opponents: one per ten levels."""
    return min(ENEMY_KINDS, 1 + (level - 1) // 10)


def enemy_count(level):
    return min(SPAWN_POINTS, 1 + (level - 1) // COUNT_STEP)


def pressure(level):
    if level >= PRESSURE_LEVEL:
        return PRESSURE
    t = (level - 1) / (PRESSURE_LEVEL - 1)
    return EARLY_PRESSURE * (PRESSURE / EARLY_PRESSURE) ** t


def fitted(coeffs, level):
    """exp of a polynomial in ln(level), as the board fits are written."""
    x = math.log(level)
    return math.exp(sum(c * x ** i for i, c in enumerate(coeffs)))


def brought(level):
    """The board at a level's first try: total health, total damage, dragons and
    warriors bought. Levels 1 to 10 have only health and damage."""
    if level <= EARLY_LEVELS:
        return fitted(EARLY_BOARD_HEALTH, level), fitted(EARLY_BOARD_DAMAGE, level), None, None
    walls = max(0, (level - 1) // 10 - (FIRST_WALL // 10 - 1))
    battles = walls * WALL_BATTLES
    return (fitted(BASE_HEALTH, level) + WALL_HEALTH * battles, fitted(BASE_DAMAGE, level) + WALL_DAMAGE * battles,
            fitted(BASE_DRAGONS, level) + WALL_DRAGONS * battles,
            fitted(BASE_WARRIORS, level) + WALL_WARRIORS * battles)


def price(level, rate_base):
    return rate_base * PRICE_GROWTH ** (min(PRICE_LEVELS, level) - 1)


def enemy_stats(level):
    """Health, damage and gold of one of a level's ordinary opponents."""
    n = enemy_count(level)
    health, damage, dragons, _ = brought(level)
    ranged = enemy_kind(level) % 2 == 0
    s = health * damage * pressure(level) * (RANGED_STRENGTH if ranged else 1.0)
    # n units of health h = HEALTH_PER_DAMAGE * d: strength = n^2 * HEALTH_PER_DAMAGE * d^2.
    d = max(FIRST_DAMAGE, math.sqrt(s / HEALTH_PER_DAMAGE) / n)
    p = level if dragons is None else max(level, int(round(dragons)))
    gold = max(GOLD_FLOOR, PURCHASES_PER_BATTLE * price(p, 2) / n)
    return max(1, int(round(HEALTH_PER_DAMAGE * d))), max(1, int(round(d))), int(round(gold))


def top_share(dragons, warriors):
    """The strongest unit's share of the board's health: merges leave the bought count
    in binary, one unit per set bit."""
    dragons, warriors = max(1, int(round(dragons))), max(1, int(round(warriors)))
    top = max(60 * 2 ** (dragons.bit_length() - 1), 40 * 2 ** (warriors.bit_length() - 1))
    return top / (60 * dragons + 40 * warriors)


def expected_top(dragons, warriors):
    """The top share averaged over the spread of the counts, so that a count near a
    power of two gives an in-between share."""
    steps = [-2, -1, 0, 1, 2]
    weights = [math.exp(-0.5 * k * k) for k in steps]
    return sum(w * top_share(dragons * math.exp(TOP_SPREAD * k), warriors * math.exp(TOP_SPREAD * k))
               for k, w in zip(steps, weights)) / sum(weights)


def boss_stats(level):
    """Health, damage and gold of a level's boss, who fights alone."""
    health, damage, dragons, warriors = brought(level)
    d = health / BOSS_HITS
    if level < FIRST_WALL:
        h = FIRST_BOSS_PRESSURE * health * damage / d
        gold = BOSS_GOLD * 4 * (price(level, 2) + price(level, WARRIOR_PRICE)) / 2
        return max(1, int(round(h))), max(1, int(round(d))), max(1, int(round(gold)))
    growth = WALL_HEALTH / health + WALL_DAMAGE / damage
    margin = math.exp(BOSS_MARGIN_TRIES * growth + BOSS_MARGIN_OFFSET)
    threshold = math.exp(BOSS_THRESHOLD[0] + BOSS_THRESHOLD[1] * expected_top(dragons, warriors))
    h = threshold * margin * health * damage / d * BOSS_FIT.get(level, 1.0)
    dragons, warriors = max(1, int(round(dragons))), max(1, int(round(warriors)))
    visit = 2 * price(max(level, dragons), 2) + BOSS_WARRIORS * price(max(level, warriors), WARRIOR_PRICE)
    return max(1, int(round(h))), max(1, int(round(d))), max(1, int(round(BOSS_GOLD * visit)))


def monsters():
    rows = []
    for family, first, model_base, models, health, damage, attack in (
            ("dragon", 1, 1, DRAGON_MODELS, 60, 12, 1),
            ("warrior", 51, 13, WARRIOR_MODELS, 40, 15, 2)):
        for level in range(1, UNIT_LEVELS + 1):
            uid = first + level - 1
            model = (level - 1) * 12 // UNIT_LEVELS
            rows.append([uid, "%s %d级" % (models[model], level),
                         uid + 1 if level < UNIT_LEVELS else -1,
                         "Player%d" % (model_base + model),
                         unit_stat(health, level), attack,
                         unit_stat(damage, level),
                         MATCH_HITS_PER_UNIT * grow(2, UNIT_GOLD_GROWTH, level - 1),
                         num(round(1 + 0.6 * (level - 1) / (UNIT_LEVELS - 1), 3)),
                         "monster_%03d" % uid])
    for level in range(1, MAX_LEVEL + 1):
        uid = 100 + level
        k = enemy_kind(level)
        health, damage, gold = enemy_stats(level)
        rows.append([uid, "%s %d级" % (ENEMY_NAMES[k - 1], level - 10 * (k - 1)), -1, "Enemy%d" % k,
                     health, 1 if k % 2 else 2, damage, gold,
                     num(round(1 + 0.02 * (k - 1), 3)), "monster_%03d" % uid])
    for b in range(1, BOSSES + 1):
        uid = 100 + MAX_LEVEL + b
        level = b * 10
        health, damage, gold = boss_stats(level)
        rows.append([uid, BOSS_NAMES[b - 1], -1, "Boss%d" % (1 + (b - 1) * 9 // BOSSES),
                     health, 1, damage, gold,
                     num(round(1.6 + 0.02 * (b - 1), 3)), "monster_%03d" % uid])
    return (["id", "monsterIconName", "nextLevelId", "poolType", "bloodValue", "attackType",
             "reduceValue", "dropGold", "scale", "iconName"], rows)


def line_up(ids):
    slots = [-1] * SPAWN_POINTS
    for i, uid in enumerate(ids):
        slots[SPAWN_ORDER[i]] = uid
    return ";".join(str(x) for x in slots)


def pve_levels():
    rows = []
    for level in range(1, MAX_LEVEL + 1):
        # Every tenth level's boss fights alone.
        ids = [100 + MAX_LEVEL + level // 10] if level % 10 == 0 else [100 + level] * enemy_count(level)
        rows.append([level, line_up(ids)])
    return (["levelId", "bossArr"], rows)


def pvp_levels():
    rows = []
    for m in range(1, MATCHES + 1):
        count = min(SPAWN_POINTS, 3 + (m - 1) % 6)
        level = 1 + (m - 1) // 6
        ids = []
        for i in range(count):
            lv = min(UNIT_LEVELS, level + (1 if i % 3 == 2 else 0))
            ids.append(lv if i % 2 == 0 else 50 + lv)
        rows.append([m, line_up(ids)])
    return (["levelId", "bossArr"], rows)


def costs():
    rows = []
    for p in range(1, PRICE_LEVELS + 1):
        rows.append([p, num(round(2 * PRICE_GROWTH ** (p - 1), 1)), num(round(WARRIOR_PRICE * PRICE_GROWTH ** (p - 1), 1))])
    return (["levelId", "attackCost", "longCost"], rows)


def scenes():
    rows = [
        [1, "Scene_01", "scene_01", "青青草原", 0, 0],
        [2, "Scene_02", "scene_02", "幽暗森林", 0, 0],
        [3, "Scene_03", "scene_03", "黄金矿洞", 1, 100],
        [4, "Scene_04", "scene_04", "冰封雪原", 2, 100],
        [5, "Scene_05", "scene_05", "熔岩火山", 3, 100],
    ]
    return (["sceneId", "templatePath", "sceneIcon", "sceneName", "attributeType", "attributeValue"], rows)


TIPS = {
    1: ["把两只相同的龙拖到一起，就能合成更高级的龙！",
        "弓箭手站在原地射箭，适合放在后排。",
        "空格子越多，能买的新单位就越多，记得及时合成。",
        "价格会随着购买次数上涨，合成才是变强的关键。",
        "点击开始按钮，让你的队伍出征吧！",
        "每击中敌人一次都能获得金币。",
        "把单位拖到空格子上可以调整站位。",
        "拖到不同的单位上，两个单位会交换位置。",
        "看广告可以一次获得两个单位。",
        "等级越高的关卡，敌人越多越强。"],
    2: ["每到第十关都会出现强大的首领！",
        "黄金矿洞场景让近战攻击获得双倍金币。",
        "冰封雪原场景让你的单位生命翻倍。",
        "熔岩火山场景让你的单位攻击翻倍。",
        "战斗结束后转动幸运转盘，奖励最多翻五倍。",
        "在图鉴里可以查看所有单位的属性。",
        "竞技场中会遇到其他玩家的阵容。",
        "近战龙会冲向最近的敌人。",
        "失败了也没关系，合成更强的单位再来一次！"],
    3: ["金币不够？试试看广告获取单位！",
        "合成出新单位时会解锁图鉴。",
        "换个场景，获得不同的加成。",
        "别忘了在设置里调整音乐和音效。",
        "满级的单位无法再合成了。",
        "前排放近战，后排放弓手。",
        "越早合成，越快变强。",
        "首领的生命非常高，做好准备再挑战。"],
}


def tips():
    rows = []
    tid = 1
    for tip_type in (1, 2, 3):
        for text in TIPS[tip_type]:
            rows.append([tid, text, tip_type])
            tid += 1
    return (["id", "tip", "type"], rows)


SHEETS = {
    "monsterinfo": monsters,
    "pvelevel": pve_levels,
    "pvplevel": pvp_levels,
    "cost": costs,
    "platform": scenes,
    "dialog": tips,
}


def render(sheet):
    header, rows = SHEETS[sheet]()
    out = io.StringIO()
    writer = csv.writer(out, lineterminator="\n")
    writer.writerow(header)
    writer.writerows(rows)
    return out.getvalue()


def main(argv):
    root = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    check = len(argv) > 1 and argv[1] == "--check"
    args = argv[2:] if check else argv[1:]
    out_dir = args[0] if args else os.path.join(root, "data", "tables")
    differs = []
    for sheet in SHEETS:
        text = render(sheet)
        path = os.path.join(out_dir, sheet + ".csv")
        if check:
            try:
                with open(path, encoding="utf-8", newline="") as f:
                    if f.read() != text:
                        differs.append(path)
            except OSError:
                differs.append(path)
        else:
            os.makedirs(out_dir, exist_ok=True)
            with open(path, "w", encoding="utf-8", newline="") as f:
                f.write(text)
    for path in differs:
        print("%s: differs from what gendata.py generates" % path, file=sys.stderr)
    return 1 if differs else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
