#!/usr/bin/env python3
"""Checks the include lines of src/ against the folder layering of the architecture.

engine <- tween, sdk <- core <- net <- config <- player <- ui <- services <- pool
<- battle <- screens <- diag <- replay <- driver <- bot <- app. A folder includes its own
headers and those of folders below it, never one above; tween and sdk do not include
each other; frontend includes the engine only (and SDL headers appear nowhere else);
app may include everything. tools/, tests/, bench/ and fuzz/ are not checked.

Prints one line per violation (file:line: what) and exits 1 if there is any.
"""
import pathlib
import re
import sys

ORDER = [
    ["engine"],
    ["tween", "sdk"],
    ["core"], ["net"], ["config"], ["player"], ["ui"], ["services"], ["pool"],
    ["battle"], ["screens"],
    ["diag"], ["replay"], ["driver"], ["bot"],
]
RANK = {folder: rank for rank, folders in enumerate(ORDER) for folder in folders}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCES = {".h", ".hpp", ".cpp", ".cc", ".inl"}


def allowed(src: str, dst: str) -> bool:
    if src == dst or src == "app":
        return True
    if src == "frontend":
        return dst == "engine"
    if dst == "frontend" or dst == "app":
        return False
    if src not in RANK or dst not in RANK:
        return True  # a folder the layering does not know yet: not judged
    if RANK[dst] == RANK[src]:
        return False  # siblings (tween, sdk) stay apart
    return RANK[dst] < RANK[src]


def main() -> int:
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    src_root = root / "src"
    folders = {p.name for p in src_root.iterdir() if p.is_dir()}
    problems = []
    for path in sorted(src_root.rglob("*")):
        if path.suffix not in SOURCES or not path.is_file():
            continue
        src = path.relative_to(src_root).parts[0]
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            kind, target = m.groups()
            where = f"{path.relative_to(root)}:{number}"
            if kind == "<" and target.split("/")[0].startswith("SDL") and src != "frontend":
                problems.append(f"{where}: SDL header <{target}> outside src/frontend")
                continue
            dst = target.split("/")[0]
            if kind != '"' or "/" not in target or dst not in folders:
                continue
            if not allowed(src, dst):
                problems.append(f"{where}: {src}/ includes {target} (a {dst}/ header)")
    for p in problems:
        print(p)
    if problems:
        print(f"layering: {len(problems)} include(s) against the folder order", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
