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
      gold per hit taken (paid only when they stand on the opposing side of a match)
                     =  2 * 1.3^(L-1)
      scale          =  1 + 0.6 * (L-1) / 49
  Twelve models per family, each used for about four levels: dragons take the pools
  Player1..Player12, warriors Player13..Player24 (model = 1 + (L-1)*12 // 50).

  Opponents (ids above 100). Level l has its own opponent, id 100+l, of the model
  k(l) = min(24, 1 + (l-1) // 10) (the pool Enemy<k>); odd models fight in melee, even
  ones shoot arrows (their templates carry the arrow anchor). A line-up's strength is
  its total health times its total damage; level l aims at
      strength(l) = F(l) * pressure(l) * (0.33 for archers, else 1)
      ln F(l)     = 5.1632 + 5.0391 x - 0.7084 x^2 + 0.0489 x^3,  x = ln l
  where F is the bot's board (total health times combat value) fitted over levels
  5..230 of the simulator's report, and pressure(l) rises geometrically from 0.1 at
  level 1 to 2.5 at level 20, then falls linearly to 2.3 at level 230. The
  n(l) = min(15, 1 + (l-1) // 5) opponents share it with health = 5 * damage (at
  least the first opponent's 45 and 9). The board wins at a pressure above 1: its
  units are fewer and stronger, so less of its strength is lost to overkill. Gold per
  hit: enough that a won battle (about two hits an opponent) pays for 2.5 dragons at
  the price level reached by then (2.5 purchases a battle, 1.1 battles a level), at
  least 4. Stronger line-ups take more hits and so pay more: a board that meets
  tougher opponents grows faster, which keeps retries short.
  Boss b (b = 1..23, level 10b) has id 330+b and the pool Boss<1 + (b-1)*9 // 23>; it
  stands at the centre instead of one opponent, in melee, with health and damage scaled
  by n * sqrt(1.3) - (n-1), so that its line-up is 1.3 times as strong, and 3x gold.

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
282) after about 30 levels; a battle pays for two or three units, fewer than the four
a visit allows, so gold stays worth having and the board keeps free cells.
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
ENEMY_KINDS = 24
MAX_LEVEL = 230
BOSSES = MAX_LEVEL // 10
SPAWN_POINTS = 15
SPAWN_ORDER = [7, 6, 8, 5, 9, 4, 10, 3, 11, 2, 12, 1, 13, 0, 14]
MATCHES = 24
PRICE_LEVELS = 60
PRICE_GROWTH = 1.08

# Opponent strength. A line-up's strength is its total health times its total damage.
# A level's target is a multiple (the pressure) of the strength the player's board
# has reached by then: the autoplay bot's board (total health times combat value) fitted
# over levels 5 to 230 of the balance simulator's report, ln F a cubic in ln l with
# the coefficients BOARD_LOG. The pressure rises from EARLY_PRESSURE at level 1 to
# PRESSURE at PRESSURE_LEVEL, so that the first levels fall at once, then eases to
# LATE_PRESSURE at level 230 (a board's strength grows less useful in the late levels'
# crowds); line-ups of archers, which stand behind their front line and fight better
# than the formula says, get RANGED_STRENGTH of it; every tenth level's boss lifts its
# line-up's strength by BOSS_STRENGTH.
BOARD_LOG = (5.1632, 5.0391, -0.7084, 0.0489)
EARLY_PRESSURE = 0.1
PRESSURE = 2.5
LATE_PRESSURE = 2.3
PRESSURE_LEVEL = 20
RANGED_STRENGTH = 0.33
BOSS_STRENGTH = 1.3
HEALTH_PER_DAMAGE = 5.0  # opponents' health over their damage per hit
# The weakest opponent still takes a few hits, so the first battles last a moment.
FIRST_DAMAGE = 9.0
# Opponents per level: one more every COUNT_STEP levels, up to the 15 spawn points.
COUNT_STEP = 5
# Gold per hit on an opponent: a won battle pays for about PURCHASES_PER_BATTLE dragons
# (times GOLD_SURPLUS) at the price level a player has reached by then, spread over
# the hits it takes (about HITS_PER_OPPONENT); never below GOLD_FLOOR.
# Fewer purchases than the four a visit allows keep gold worth having, and keep a board
# of one family's merge chain from filling all 15 cells with unequal units.
PURCHASES_PER_BATTLE = 2.5
BATTLES_PER_LEVEL = 1.1
GOLD_SURPLUS = 1.0
GOLD_FLOOR = 4
HITS_PER_OPPONENT = 2.0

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
    if level <= PRESSURE_LEVEL:
        t = (level - 1) / (PRESSURE_LEVEL - 1)
        return EARLY_PRESSURE * (PRESSURE / EARLY_PRESSURE) ** t
    t = (level - PRESSURE_LEVEL) / (MAX_LEVEL - PRESSURE_LEVEL)
    return PRESSURE + (LATE_PRESSURE - PRESSURE) * t


def expected_battles(level):
    return max(1, int(round(BATTLES_PER_LEVEL * level)))


def board(level):
    """The strength of the bot's board at a level: ln F, a cubic in ln l."""
    x = math.log(level)
    return math.exp(sum(c * x ** i for i, c in enumerate(BOARD_LOG)))


def strength(level):
    ranged = enemy_kind(level) % 2 == 0
    return board(level) * pressure(level) * (RANGED_STRENGTH if ranged else 1.0)


def price(level, rate_base):
    return rate_base * PRICE_GROWTH ** (min(PRICE_LEVELS, level) - 1)


def enemy_stats(level):
    """Health, damage and gold per hit of one of a level's ordinary opponents."""
    n = enemy_count(level)
    # n units of health h = HEALTH_PER_DAMAGE * d: strength = n^2 * HEALTH_PER_DAMAGE * d^2.
    damage = max(FIRST_DAMAGE, math.sqrt(strength(level) / HEALTH_PER_DAMAGE) / n)
    health = HEALTH_PER_DAMAGE * damage
    # Each dragon bought raises the dragon price level by one, and it never falls
    # below the player's level.
    p = max(level, int(PURCHASES_PER_BATTLE * expected_battles(level)))
    gold = max(GOLD_FLOOR, GOLD_SURPLUS * PURCHASES_PER_BATTLE * price(p, 2) / (HITS_PER_OPPONENT * n))
    return max(1, int(round(health))), max(1, int(round(damage))), int(round(gold))


def boss_factor(level):
    """How much stronger than an ordinary opponent a level's boss is, in health and in
    damage alike, so that it lifts the line-up's strength by BOSS_STRENGTH."""
    n = enemy_count(level)
    return max(1.0, n * math.sqrt(BOSS_STRENGTH) - (n - 1))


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
                         grow(2, UNIT_GOLD_GROWTH, level - 1),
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
        health, damage, gold = enemy_stats(level)
        f = boss_factor(level)
        rows.append([uid, BOSS_NAMES[b - 1], -1, "Boss%d" % (1 + (b - 1) * 9 // BOSSES),
                     int(round(health * f)), 1, int(round(damage * f)), int(round(gold * 3)),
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
        ids = [100 + level] * enemy_count(level)
        if level % 10 == 0:
            ids[0] = 100 + MAX_LEVEL + level // 10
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
        rows.append([p, num(round(2 * PRICE_GROWTH ** (p - 1), 1)), num(round(3 * PRICE_GROWTH ** (p - 1), 1))])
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
