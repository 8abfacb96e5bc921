"""The layers table on fixture trees: the include check names each include the table
does not allow (file, line, rule), counts a subfolder the table does not name as its
parent, refuses a folder or a table line it does not know and a stale copy in the docs,
which --docs rewrites; configuring fails on a link the table does not reach and passes
one reached through another folder. Usage: layers_test.py SOURCE_DIR CMAKE"""

import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

SOURCE = pathlib.Path(sys.argv[1])
CMAKE = sys.argv[2]
CHECK = SOURCE / "scripts" / "check_layers.py"
TABLE = """# fixture
engine:
core: engine
ui: engine core
driver: engine core
frontend: engine
frontend/sdl: engine frontend
frontend/web: engine frontend
"""
failures = []


def expect(what, ok):
    if not ok:
        failures.append(what)


def tree(root, table, files):
    (root / "cmake").mkdir(parents=True)
    (root / "cmake" / "layers.txt").write_text(table)
    (root / "docs").mkdir()
    (root / "docs" / "architecture.md").write_text("# Layers\n\n" + BEGIN + "\n" + END + "\n\nafter\n")
    for name, text in files.items():
        path = root / "src" / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)


def check(root, *args):
    run = subprocess.run([sys.executable, str(CHECK), *args, str(root)], capture_output=True, text=True)
    return run.returncode, run.stdout


sys.dont_write_bytecode = True
sys.path.insert(0, str(CHECK.parent))
import check_layers  # noqa: E402

BEGIN, END = check_layers.DOCS_BEGIN, check_layers.DOCS_END
FILES = {
    "engine/Object.h": "",
    "core/Game.h": '#include "engine/Object.h"\n',
    "ui/Text.cpp": '#include "core/Game.h"\n#include "ui/Text.h"\n',
    "ui/Text.h": "",
    "driver/Driver.cpp": '#include <vector>\n#include "core/Game.h"\n',
    "frontend/DrawList.h": '#include "engine/Object.h"\n',
    "frontend/sdl/Sdl.cpp": '#include <SDL.h>\n#include "frontend/DrawList.h"\n',
    "frontend/web/Gl.cpp": '#include "frontend/DrawList.h"\n',
}

# (what, extra files, table, expected lines in the output; none: the check passes)
CASES = [
    ("a tree the table allows", {}, TABLE, None),
    ("an include the table does not list", {"driver/Bad.cpp": '\n#include "ui/Text.h"\n'}, TABLE,
     ["src/driver/Bad.cpp:2: driver/ includes ui/Text.h (a ui/ header); cmake/layers.txt allows driver: engine, core"]),
    ("a subfolder counts as its parent", {"driver/web/Token.cpp": '#include "ui/Text.h"\n'}, TABLE,
     ["src/driver/web/Token.cpp:1: driver/ includes ui/Text.h"]),
    ("the front ends stay apart", {"frontend/web/Mix.cpp": '#include "frontend/sdl/Sdl.h"\n'}, TABLE,
     ["src/frontend/web/Mix.cpp:1: frontend/web/ includes frontend/sdl/Sdl.h (a frontend/sdl/ header)"]),
    ("the lower layers never see a higher one", {"engine/Up.h": '#include "core/Game.h"\n'}, TABLE,
     ["src/engine/Up.h:1: engine/ includes core/Game.h (a core/ header); cmake/layers.txt allows engine: its own"]),
    ("SDL headers stay in the front end", {"core/Win.cpp": "#include <SDL2/SDL.h>\n"}, TABLE,
     ["src/core/Win.cpp:1: SDL header <SDL2/SDL.h> outside src/frontend"]),
    ("the draw list takes no renderer header", {"frontend/Gl.cpp": "#include <GLES3/gl3.h>\n"}, TABLE,
     ["src/frontend/Gl.cpp:1: the draw list includes <GLES3/gl3.h>"]),
    ("a folder the table does not list", {"extra/X.cpp": ""}, TABLE, ["src/extra: a folder cmake/layers.txt does not list"]),
    ("a table naming an unknown folder", {}, TABLE + "bot: driver screens\n",
     ["cmake/layers.txt: bot may include screens, which the table does not list"]),
    ("a table line without a colon", {}, TABLE + "bot driver\n", ["cmake/layers.txt:9: expected 'folder: allowed folders...'"]),
]

for what, extra, table, expected in CASES:
    with tempfile.TemporaryDirectory() as tmp:
        root = pathlib.Path(tmp)
        tree(root, table, {**FILES, **extra})
        check(root, "--docs")
        rc, out = check(root)
        if expected is None:
            expect(f"{what}: passes ({out.strip()})", rc == 0 and out == "")
        else:
            expect(f"{what}: fails", rc == 1)
            for line in expected:
                expect(f"{what}: says {line!r}, got {out!r}", any(o.startswith(line) for o in out.splitlines()))

with tempfile.TemporaryDirectory() as tmp:
    root = pathlib.Path(tmp)
    tree(root, TABLE, FILES)
    rc, out = check(root)
    expect("a stale docs table fails", rc == 1 and "docs/architecture.md: the layers table differs" in out)
    rc, _ = check(root, "--docs")
    text = (root / "docs" / "architecture.md").read_text()
    expect("--docs writes the table", rc == 0 and "| `driver` | `engine`, `core` |" in text and text.endswith("after\n"))
    expect("--docs then the check passes", check(root) == (0, ""))

# The link check: a project whose libraries link along a fixture table.
PROJECT = """cmake_minimum_required(VERSION 3.25)
project(fixture LANGUAGES C)
include(cmake/Dragons.cmake)
foreach(folder engine core ui driver)
  add_subdirectory(src/${folder})
endforeach()
"""
for what, driver_deps, fails_with in [
    ("a link reached through the table", "dragons_engine dragons_core", None),
    ("a link the table does not reach", "dragons_core dragons_ui",
     "dragons_driver (driver) links dragons_ui (ui); driver may include: engine;core"),
]:
    with tempfile.TemporaryDirectory() as tmp:
        root = pathlib.Path(tmp)
        (root / "cmake").mkdir()
        for name in ("Dragons.cmake", "Layers.cmake"):
            shutil.copy(SOURCE / "cmake" / name, root / "cmake" / name)
        (root / "cmake" / "layers.txt").write_text("engine:\ncore: engine\nui: engine core\ndriver: engine core\n")
        (root / "CMakeLists.txt").write_text(PROJECT)
        deps = {"engine": "", "core": "dragons_engine", "ui": "dragons_core", "driver": driver_deps}
        for folder, dep in deps.items():
            (root / "src" / folder).mkdir(parents=True)
            (root / "src" / folder / "a.c").write_text("int a_%s;\n" % folder)
            (root / "src" / folder / "CMakeLists.txt").write_text(
                f"dragons_library(dragons_{folder} SOURCES a.c" + (f" DEPS {dep})\n" if dep else ")\n"))
        # The fixture is configured with the plain compilers: a launcher set in the
        # caller's environment (a compiler cache) would write outside the test's folders.
        env = {k: v for k, v in os.environ.items() if not k.endswith("_COMPILER_LAUNCHER")}
        run = subprocess.run([CMAKE, "-S", str(root), "-B", str(root / "build")], capture_output=True, text=True,
                             env=env)
        if fails_with is None:
            expect(f"{what}: configures ({run.stderr[-400:]})", run.returncode == 0)
        else:
            expect(f"{what}: fails configuring", run.returncode != 0)
            expect(f"{what}: names the link ({run.stderr[-600:]})", fails_with in run.stderr)

for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
