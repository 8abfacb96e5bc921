#!/usr/bin/env python3
"""Stages the packaged files of the browser build: the checked-in and generated
assets, the compiled tables, and the atlases stored again with a palette (Pillow),
the larger ones at the size a phone screen shows them, with their indices scaled to
match, so every sprite keeps its size in the game (rects, borders and
pixels-per-unit scale together).

    stage_assets.py ASSETS_DIR STREAMING_DIR OUT_DIR

Files are copied or redrawn only when their source (or this script) changed, so a
rebuild is quick.
"""
import json
import shutil
import sys
from pathlib import Path

from PIL import Image

# Linear scale of each atlas folder's images. The unit atlases are drawn at twice
# the size a unit stands on a 1080-pixel-wide screen; the interface atlases keep
# their size (their text and edges show every pixel), the backdrops lose a quarter.
ATLAS_SCALE = {"Atlas/Units": 0.5, "Atlas/Backdrops.png": 0.75, "Atlas/Backdrops.asset.json": 0.75}
# Every atlas image is stored with a palette of 256 colours (alpha included): the
# art is flat shapes and gradients, which a palette keeps, at a quarter of the bytes.
PALETTE_COLOURS = 256
SKIP_SUFFIXES = {".md"}


def scale_for(rel: str) -> float:
    return ATLAS_SCALE.get(rel, ATLAS_SCALE.get(str(Path(rel).parent), 1.0))


# A change to this script redraws everything.
SCRIPT_TIME = Path(__file__).stat().st_mtime_ns


def fresh(source: Path, target: Path) -> bool:
    return target.exists() and target.stat().st_mtime_ns >= max(source.stat().st_mtime_ns, SCRIPT_TIME)


def scale_index(source: Path, target: Path, scale: float) -> None:
    data = json.loads(source.read_text(encoding="utf-8"))
    data["pixelsPerUnit"] = data.get("pixelsPerUnit", 100) * scale
    for sprite in data.get("sprites", []):
        for key in ("rect", "border"):
            if key in sprite:
                sprite[key] = [round(v * scale, 3) for v in sprite[key]]
    target.write_text(json.dumps(data, separators=(",", ":")), encoding="utf-8")


def redraw_image(source: Path, target: Path, scale: float) -> None:
    with Image.open(source) as image:
        image = image.convert("RGBA")
        if scale != 1.0:
            size = (max(1, round(image.width * scale)), max(1, round(image.height * scale)))
            image = image.resize(size, Image.LANCZOS)
        image.quantize(PALETTE_COLOURS, method=Image.Quantize.FASTOCTREE).save(target, optimize=True)


def stage(assets: Path, streaming: Path, out: Path) -> None:
    wanted = set()
    for source in sorted(assets.rglob("*")):
        if source.is_dir() or source.suffix in SKIP_SUFFIXES:
            continue
        rel = source.relative_to(assets).as_posix()
        if rel.startswith("StreamingAssets/"):
            continue
        target = out / rel
        wanted.add(target)
        if fresh(source, target):
            continue
        target.parent.mkdir(parents=True, exist_ok=True)
        res_rel = rel[len("Resources/"):] if rel.startswith("Resources/") else ""
        atlas = res_rel.startswith("Atlas/")
        scale = scale_for(res_rel) if atlas else 1.0
        if atlas and source.suffix == ".png":
            redraw_image(source, target, scale)
        elif scale != 1.0 and rel.endswith(".asset.json"):
            scale_index(source, target, scale)
        else:
            shutil.copyfile(source, target)
    for source in sorted(streaming.rglob("*")):
        if source.is_dir():
            continue
        target = out / "StreamingAssets" / source.relative_to(streaming)
        wanted.add(target)
        if not fresh(source, target):
            target.parent.mkdir(parents=True, exist_ok=True)
            shutil.copyfile(source, target)
    # Whatever the sources no longer have leaves the package too.
    for stale in [p for p in out.rglob("*") if p.is_file() and p not in wanted]:
        stale.unlink()


def main(argv):
    if len(argv) != 4:
        sys.exit(__doc__)
    assets, streaming, out = (Path(a) for a in argv[1:])
    if not (assets / "Resources" / "Atlas").is_dir():
        sys.exit(f"stage_assets: {assets}/Resources/Atlas is missing: the art is drawn by the desktop build")
    if not any(streaming.rglob("*.bytes")):
        sys.exit(f"stage_assets: no compiled tables under {streaming}")
    stage(assets, streaming, out)


if __name__ == "__main__":
    main(sys.argv)
