#!/usr/bin/env python3
"""Checks the include lines of src/ against the folder layering of the architecture.

engine <- tween, sdk <- core <- net <- config <- player <- ui <- services <- pool
<- battle <- screens <- diag <- replay <- driver <- bot <- app. A folder includes its own
headers and those of folders below it, never one above; tween and sdk do not include
each other; frontend includes the engine only (and SDL headers appear nowhere else);
within it, the draw list and scene walk (src/frontend itself) include no renderer or
browser header, and the SDL front end (frontend/sdl) and the web one (frontend/web)
do not include each other; app may include everything. tools/, tests/, bench/ and
fuzz/ are not checked.

Inside the folders of ACYCLIC, the files (a header and its source taken as one) must not
include each other in a cycle: each such folder reads bottom to top like the layers.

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
# Folders whose files must not include each other in a cycle.
ACYCLIC = ["battle"]
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCES = {".h", ".hpp", ".cpp", ".cc", ".inl"}
# Headers of a renderer or of the browser: only a front end's own folder may use them.
RENDERER_HEADERS = ("SDL", "GL", "GLES", "GLES2", "GLES3", "EGL", "emscripten", "imgui")
FRONTENDS = {"sdl", "web"}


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


def include_targets(path: pathlib.Path):
    """The quoted include targets of a file, with their line numbers."""
    for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
        m = INCLUDE.match(line)
        if m and m.group(1) == '"':
            yield number, m.group(2)


def same_folder_cycles(src_root: pathlib.Path, folder: str) -> list:
    """The include cycles among the files of one folder, each as a list of file stems
    (Foo.h and Foo.cpp are one node) in the order they include each other."""
    edges = {}
    for path in sorted((src_root / folder).rglob("*")):
        if path.suffix not in SOURCES or not path.is_file():
            continue
        node = str(path.relative_to(src_root).with_suffix(""))
        edges.setdefault(node, set())
        for _, target in include_targets(path):
            if target.split("/")[0] != folder:
                continue
            other = str(pathlib.PurePosixPath(target).with_suffix(""))
            if other != node:
                edges[node].add(other)
    cycles, state, stack = [], {}, []

    def visit(node):
        state[node] = "open"
        stack.append(node)
        for other in sorted(edges.get(node, ())):
            if state.get(other) == "open":
                cycles.append(stack[stack.index(other):] + [other])
            elif other not in state:
                visit(other)
        stack.pop()
        state[node] = "done"

    for node in sorted(edges):
        if node not in state:
            visit(node)
    return cycles


def main() -> int:
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    src_root = root / "src"
    folders = {p.name for p in src_root.iterdir() if p.is_dir()}
    problems = []
    for path in sorted(src_root.rglob("*")):
        if path.suffix not in SOURCES or not path.is_file():
            continue
        parts = path.relative_to(src_root).parts
        src = parts[0]
        # The front end's own folder: "" for src/frontend itself, else sdl, web...
        front = (parts[1] if len(parts) > 2 else "") if src == "frontend" else None
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            kind, target = m.groups()
            where = f"{path.relative_to(root)}:{number}"
            if kind == "<" and target.split("/")[0].startswith("SDL") and src != "frontend":
                problems.append(f"{where}: SDL header <{target}> outside src/frontend")
                continue
            if front == "" and kind == "<" and target.split("/")[0].split(".")[0] in RENDERER_HEADERS:
                problems.append(f"{where}: the draw list includes <{target}>, a renderer's header")
                continue
            dst = target.split("/")[0]
            if front is not None and kind == '"' and dst == "frontend":
                tparts = target.split("/")
                tfront = tparts[1] if len(tparts) > 2 else ""
                if tfront in FRONTENDS and tfront != front:
                    problems.append(f"{where}: frontend/{front or '.'} includes {target} (another front end)")
                    continue
            if kind != '"' or "/" not in target or dst not in folders:
                continue
            if not allowed(src, dst):
                problems.append(f"{where}: {src}/ includes {target} (a {dst}/ header)")
    for folder in ACYCLIC:
        if folder not in folders:
            continue
        for cycle in same_folder_cycles(src_root, folder):
            problems.append(f"src/{folder}: include cycle " + " -> ".join(cycle))
    for p in problems:
        print(p)
    if problems:
        print(f"layering: {len(problems)} include(s) against the folder order or in a cycle", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
