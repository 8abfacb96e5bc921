#!/usr/bin/env python3
"""Writes the battlefield's starting designer data under assets/Resources.

The unit templates (one per pool type the unit table names), their animator
controllers, the arrow, the effects, the health bar and the pool configuration. The
atlases and sounds are drawn and synthesized by the build (tools/assetgen/artgen).
Run from anywhere; it only rewrites its own files.

    python3 tools/assetgen/placeholders.py
"""

import csv
import json
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
RES = ROOT / "assets" / "Resources"
TABLES = ROOT / "data" / "tables"

# PoolType members and their fixed numbers.
POOL_TYPES = {"None": 0, "Player1": 1, "Enemy1": 2, "Equip": 3, "Platform": 4, "SpereObj": 5}
POOL_TYPES.update({f"Enemy{i}": 4 + i for i in range(2, 25)})
POOL_TYPES.update({f"Player{i}": 27 + i for i in range(2, 25)})
POOL_TYPES["Arrow"] = 52
POOL_TYPES.update({f"Boss{i}": 52 + i for i in range(1, 10)})

EFFECTS = {"LevelUpEffect": 0, "OverEffect": 1, "GoldEffect": 2, "BloodEffect": 3, "UpGradeEffect": 4}



def write_json(rel, data):
    path = RES / rel
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(json.dumps(data, ensure_ascii=False, indent=2) + "\n", encoding="utf-8")


def controller(name, attack_length):
    states = [
        {"name": "Idle", "length": 1.0, "loop": True},
        {"name": "Run", "length": 0.6, "loop": True},
        {"name": "Attack", "clip": "Attack", "behaviours": [{"type": "AttackMachineBehaviour"}]},
        {"name": "Die", "length": 1.0, "loop": False},
        {"name": "Victory", "length": 1.2, "loop": True},
    ]
    values = {"Run": 1, "Attack": 2, "Die": 3, "Victory": 4, "Idle": 5}
    transitions = [{"from": "Any", "to": s, "conditions": [{"parameter": "State", "mode": "Equals",
                                                             "threshold": v}]} for s, v in values.items()]
    write_json(f"Animators/{name}.asset.json", {
        "parameters": [{"name": "State", "type": "int", "default": 5}],
        "clips": {"Attack": {"length": attack_length, "loop": False}},
        "layers": [{"name": "Base Layer", "defaultState": "Idle", "states": states,
                    "transitions": transitions}],
    })


def unit_template(pool, ranged, icon, controller_name):
    children = []
    if ranged:
        children.append({"name": "WeaponRight", "position": [0.4, 1.2, 0.2],
                         "children": [{"name": "Arrow", "position": [0, 0, 0.3]}]})
    write_json(f"Prefabs/Units/{pool}.prefab.json", {
        "name": pool,
        "components": [
            {"type": "BoxCollider", "center": [0, 1, 0], "size": [1.2, 2, 1.2]},
            {"type": "Animator", "controller": f"Animators/{controller_name}"},
            {"type": "SpriteRenderer", "atlas": "Monsters", "sprite": icon, "size": [3.2, 3.2]},
        ],
        "children": children,
    })


def main():
    with open(TABLES / "monsterinfo.csv", encoding="utf-8") as f:
        units = list(csv.DictReader(f))

    # One template per pool type the table names; ranged when its units shoot.
    pools = {}
    for u in units:
        pools.setdefault(u["poolType"], u)
    controller("Melee", 1.0)
    controller("Ranged", 1.2)
    controller("Boss", 1.4)
    for pool, u in sorted(pools.items(), key=lambda kv: POOL_TYPES[kv[0]]):
        ranged = u["attackType"] == "2"
        ctrl = "Boss" if pool.startswith("Boss") else ("Ranged" if ranged else "Melee")
        unit_template(pool, ranged, u["iconName"], ctrl)

    write_json("Prefabs/Arrow.prefab.json", {
        "name": "Arrow",
        "components": [{"type": "SpriteRenderer", "atlas": "Game", "sprite": "GA_Arrow_001", "size": [0.3, 1]}],
    })
    for effect, colour in [("UpGradeEffect", [1, 0.9, 0.3]), ("LevelUpEffect", [0.4, 1, 0.4]),
                           ("OverEffect", [1, 1, 1]), ("BloodEffect", [0.9, 0.1, 0.1])]:
        write_json(f"Prefabs/Effects/{effect}.prefab.json", {
            "name": effect,
            "components": [{"type": "ParticleSystem", "playOnAwake": False, "loop": False, "duration": 1,
                            "startLifetime": 0.8, "startSpeed": 3, "startSize": 0.3, "startColor": colour,
                            "rateOverTime": 30, "burstCount": 20, "radius": 0.5}],
        })
    write_json("Prefabs/Effects/GoldEffect.prefab.json", {
        "name": "GoldEffect", "rect": True,
        "rectTransform": {"sizeDelta": [60, 60]},
        "components": [{"type": "Image", "sprite": {"atlas": "Game", "name": "GA_Coin_001"}, "raycastTarget": False}],
    })
    write_json("Panel/BloodImage.prefab.json", {
        "name": "BloodImage", "rect": True,
        "rectTransform": {"sizeDelta": [120, 16]},
        "components": [{"type": "Image", "color": [0.1, 0.1, 0.1, 0.8], "raycastTarget": False}],
        "children": [{
            "name": "Blood", "rect": True,
            "rectTransform": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
            "components": [{"type": "Image", "sprite": {"atlas": "Game", "name": "GA_Bloodgreen_001"},
                            "imageType": "Filled", "fillMethod": "Horizontal", "fillOrigin": 0,
                            "fillAmount": 1, "raycastTarget": False}],
        }],
    })

    pool_records = [{"poolType": POOL_TYPES[p], "initCount": 2, "MaxCount": 20,
                     "templatePath": f"Prefabs/Units/{p}"} for p in sorted(pools, key=POOL_TYPES.get)]
    pool_records.append({"poolType": POOL_TYPES["Arrow"], "initCount": 16, "MaxCount": 64,
                         "templatePath": "Prefabs/Arrow"})
    effect_records = [{"effectType": v, "templatePath": f"Prefabs/Effects/{k}"} for k, v in EFFECTS.items()]
    write_json("Config/PoolConfig.asset.json", {"poolConfigArr": pool_records, "effectArr": effect_records})


if __name__ == "__main__":
    main()
