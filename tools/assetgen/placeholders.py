#!/usr/bin/env python3
"""Writes the battlefield's placeholder designer data under assets/Resources.

The unit templates (one per pool type the unit table names), their animator
controllers, the arrow, the effects, the health bar, the pool configuration, the
sprite atlases with every sprite the game names, and short tone clips for the sounds.
The images are flat coloured tiles, the sounds plain tones: the front end draws and
records the real art later. Run from anywhere; it only rewrites its own files.

    python3 tools/assetgen/placeholders.py
"""

import csv
import json
import math
import struct
import wave
import zlib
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

SOUNDS = {  # name: (frequency Hz, seconds)
    "btn": (880, 0.08), "ding": (1320, 0.15), "ground": (220, 0.12), "compose": (660, 0.25),
    "compose_02": (740, 0.3), "compose_03": (990, 0.4), "dragon": (180, 0.2), "shot": (1500, 0.06),
    "hurt": (300, 0.1), "victory": (523, 0.8), "fail": (196, 0.8), "coin": (1760, 0.12), "bgm": (262, 4.0),
}


def write_json(rel, data):
    path = RES / rel
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(json.dumps(data, ensure_ascii=False, indent=2) + "\n", encoding="utf-8")


def write_png(path, width, height, pixel):
    """An 8-bit RGBA PNG; pixel(x, y) -> (r, g, b, a), y counted from the top."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(tag, body):
        c = struct.pack(">I", len(body)) + tag + body
        return c + struct.pack(">I", zlib.crc32(tag + body) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n"
    data += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    data += chunk(b"IEND", b"")
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(data)


def colour_of(name):
    h = zlib.crc32(name.encode("utf-8"))
    return ((h & 0xFF) | 0x40, ((h >> 8) & 0xFF) | 0x40, ((h >> 16) & 0xFF) | 0x40)


def atlas(name, sprites, tile=64, fixed=None):
    """A grid of tiles, one per sprite; fixed maps sprite names to RGB colours."""
    fixed = fixed or {}
    cols = max(1, min(8, len(sprites)))
    rows = (len(sprites) + cols - 1) // cols
    width, height = cols * tile, rows * tile
    colours = [fixed.get(s, colour_of(s)) for s in sprites]

    def pixel(x, y):
        i = (y // tile) * cols + x // tile
        if i >= len(sprites):
            return (0, 0, 0, 0)
        edge = x % tile in (0, tile - 1) or y % tile in (0, tile - 1)
        r, g, b = colours[i]
        return (r // 2, g // 2, b // 2, 255) if edge else (r, g, b, 255)

    write_png(RES / "Atlas" / f"{name}.png", width, height, pixel)
    entries = []
    for i, s in enumerate(sprites):
        col, row = i % cols, i // cols
        # Rects count from the bottom-left of the texture.
        y = height - (row + 1) * tile
        r, g, b = colours[i]
        entries.append({"name": s, "rect": [col * tile, y, tile, tile],
                        "color": [round(r / 255, 3), round(g / 255, 3), round(b / 255, 3), 1]})
    write_json(f"Atlas/{name}.asset.json", {"texture": f"Atlas/{name}.png", "pixelsPerUnit": 64,
                                            "sprites": entries})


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
            {"type": "SpriteRenderer", "atlas": "Monsters", "sprite": icon, "size": [2, 2]},
        ],
        "children": children,
    })


def tone(path, freq, seconds, rate=22050):
    path.parent.mkdir(parents=True, exist_ok=True)
    n = int(rate * seconds)
    frames = bytearray()
    for i in range(n):
        fade = min(1.0, i / 200, (n - i) / 200)  # no clicks at the ends
        frames += struct.pack("<h", int(8000 * fade * math.sin(2 * math.pi * freq * i / rate)))
    with wave.open(str(path), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(frames))


def main():
    with open(TABLES / "monsterinfo.csv", encoding="utf-8") as f:
        units = list(csv.DictReader(f))
    with open(TABLES / "platform.csv", encoding="utf-8") as f:
        scenes = list(csv.DictReader(f))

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

    atlas("Game", ["GA_Bloodred_001", "GA_Bloodgreen_001", "GA_Arrow_001", "GA_Coin_001"],
          fixed={"GA_Bloodred_001": (220, 40, 40), "GA_Bloodgreen_001": (40, 200, 60),
                 "GA_Arrow_001": (200, 180, 120), "GA_Coin_001": (250, 200, 40)})
    atlas("Monsters", list(dict.fromkeys(u["iconName"] for u in units)))
    atlas("Scenes", list(dict.fromkeys(s["sceneIcon"] for s in scenes)))
    atlas("Setting", ["SE_On_001", "SE_Off_001", "RA_Star_001a", "RA_Star_001b"],
          fixed={"SE_On_001": (60, 200, 80), "SE_Off_001": (140, 140, 140),
                 "RA_Star_001a": (250, 210, 40), "RA_Star_001b": (90, 90, 90)})

    for name, (freq, seconds) in SOUNDS.items():
        tone(RES / "Audio" / f"{name}.wav", freq, seconds)


if __name__ == "__main__":
    main()
