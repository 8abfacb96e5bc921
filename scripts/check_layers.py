#!/usr/bin/env python3
"""Checks the include lines of src/ against the table of allowed dependencies.

cmake/layers.txt lists, for each folder of src/, the folders it may include directly; a
folder always includes its own headers. A file belongs to the deepest folder the table
names (src/frontend/sdl/X.cpp to frontend/sdl, src/sdk/ads/X.cpp to sdk), and so does an
include target. Besides the table: SDL headers appear only under src/frontend; the draw
list and scene walk (src/frontend itself) include no renderer or browser header; a folder
of src/ the table does not name is an error, so a new folder gets its line. tools/,
tests/, bench/ and fuzz/ are not checked.

Inside the folders of ACYCLIC, the files (a header and its source taken as one) must not
include each other in a cycle: each such folder reads bottom to top like the layers.

docs/architecture.md shows the table between two marker lines; the check fails when that
copy differs from the file, and --docs rewrites it.

Prints one line per violation (file:line: what) and exits 1 if there is any.
"""
import pathlib
import re
import sys

TABLE = "cmake/layers.txt"
DOCS = "docs/architecture.md"
DOCS_BEGIN = "<!-- layers table: written by scripts/check_layers.py --docs from cmake/layers.txt -->"
DOCS_END = "<!-- end of layers table -->"
# Folders whose files must not include each other in a cycle.
ACYCLIC = ["battle"]
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCES = {".h", ".hpp", ".cpp", ".cc", ".inl"}
# Headers of a renderer or of the browser: only a front end's own folder may use them.
RENDERER_HEADERS = ("SDL", "GL", "GLES", "GLES2", "GLES3", "EGL", "emscripten", "imgui")


def read_table(path: pathlib.Path) -> tuple:
    """The table as {folder: [allowed folders]} in file order, and the errors found in
    it (file:line: what)."""
    table, errors = {}, []
    for number, line in enumerate(path.read_text().splitlines(), 1):
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        folder, colon, rest = line.partition(":")
        folder = folder.strip()
        if not colon or not folder:
            errors.append(f"{TABLE}:{number}: expected 'folder: allowed folders...'")
            continue
        if folder in table:
            errors.append(f"{TABLE}:{number}: {folder} is listed twice")
        table[folder] = rest.split()
    for folder, allowed in table.items():
        for other in allowed:
            if other not in table:
                errors.append(f"{TABLE}: {folder} may include {other}, which the table does not list")
            elif other == folder:
                errors.append(f"{TABLE}: {folder} lists itself")
    return table, errors


def folder_of(path: str, table: dict):
    """The deepest folder of the table that holds path (relative to src/), or None."""
    parts = path.split("/")
    for depth in range(len(parts) - 1, 0, -1):
        folder = "/".join(parts[:depth])
        if folder in table:
            return folder
    return None


def docs_table(table: dict) -> str:
    """The table as the Markdown block the architecture document shows."""
    lines = [DOCS_BEGIN, "", "| folder | may include |", "| --- | --- |"]
    for folder, allowed in table.items():
        lines.append(f"| `{folder}` | " + (", ".join(f"`{a}`" for a in allowed) or "(its own headers only)") + " |")
    return "\n".join(lines + ["", DOCS_END])


def docs_block(text: str):
    """The (start, end) of the marked table in the document, or None."""
    start = text.find(DOCS_BEGIN)
    end = text.find(DOCS_END, start)
    if start < 0 or end < 0:
        return None
    return start, end + len(DOCS_END)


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


def check_includes(root: pathlib.Path, table: dict) -> list:
    src_root = root / "src"
    problems = []
    for folder in sorted(p.name for p in src_root.iterdir() if p.is_dir()):
        if folder not in table:
            problems.append(f"src/{folder}: a folder {TABLE} does not list")
    for path in sorted(src_root.rglob("*")):
        if path.suffix not in SOURCES or not path.is_file():
            continue
        rel = path.relative_to(src_root).as_posix()
        src = folder_of(rel, table)
        if src is None:
            continue  # reported above as an unlisted folder
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            kind, target = m.groups()
            where = f"{path.relative_to(root)}:{number}"
            head = target.split("/")[0]
            if kind == "<" and head.startswith("SDL") and not rel.startswith("frontend/"):
                problems.append(f"{where}: SDL header <{target}> outside src/frontend")
                continue
            if src == "frontend" and kind == "<" and head.split(".")[0] in RENDERER_HEADERS:
                problems.append(f"{where}: the draw list includes <{target}>, a renderer's header")
                continue
            if kind != '"' or "/" not in target:
                continue
            dst = folder_of(target, table)
            if dst is None or dst == src or dst in table[src]:
                continue
            allowed = ", ".join(table[src]) or "its own headers only"
            problems.append(f"{where}: {src}/ includes {target} (a {dst}/ header); {TABLE} allows {src}: {allowed}")
    for folder in ACYCLIC:
        if not (src_root / folder).is_dir():
            continue
        for cycle in same_folder_cycles(src_root, folder):
            problems.append(f"src/{folder}: include cycle " + " -> ".join(cycle))
    return problems


def main() -> int:
    args = [a for a in sys.argv[1:] if a != "--docs"]
    write_docs = len(args) != len(sys.argv) - 1
    root = pathlib.Path(args[0] if args else pathlib.Path(__file__).resolve().parent.parent)
    table, problems = read_table(root / TABLE)
    docs = root / DOCS
    text = docs.read_text()
    block = docs_block(text)
    wanted = docs_table(table)
    if block is None:
        problems.append(f"{DOCS}: no layers table between the marker lines (see --docs)")
    elif text[block[0]:block[1]] != wanted:
        if write_docs:
            docs.write_text(text[:block[0]] + wanted + text[block[1]:])
        else:
            problems.append(f"{DOCS}: the layers table differs from {TABLE} (rewrite it with --docs)")
    if not any(p.startswith(TABLE) for p in problems):
        problems += check_includes(root, table)
    for p in problems:
        print(p)
    if problems:
        print(f"layering: {len(problems)} problem(s) with the table or the include lines", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
