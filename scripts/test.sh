#!/usr/bin/env bash
# Checks the include layering and the formatting, builds everything in the debug
# preset and the browser build (web preset), runs every test through ctest (each test
# executable also runs whole, in shuffled order, in one process) in both, then the
# browser build's tests in headless Chromium, the autoplay sessions in the release
# preset, then the short reliability trials.
#
# The tests run with HOME an empty read-only folder and TMPDIR a fresh one, and fail if
# either is not empty afterwards: no test reads or writes a player's files.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps-web.sh
python3 scripts/check_layers.py
cmake --preset debug >/dev/null
cmake --build --preset debug -j "$(nproc)"
# The browser build: its node tests, and the programs the desktop's web tests run.
cmake --preset web >/dev/null
cmake --build --preset web -j "$(nproc)"

sandbox=$(mktemp -d "${TMPDIR:-/tmp}/dragons-ctest-XXXXXX")
trap 'chmod -R u+w "$sandbox"; rm -rf "$sandbox"' EXIT
mkdir "$sandbox/home" "$sandbox/tmp"
chmod a-w "$sandbox/home"
isolated() {
  env -u XDG_DATA_HOME -u DRAGONS_DATA_DIR HOME="$sandbox/home" TMPDIR="$sandbox/tmp" "$@"
}
left_behind() {
  local left
  left=$(find "$sandbox/home" "$sandbox/tmp" -mindepth 1 -maxdepth 2)
  if [[ -n "$left" ]]; then
    echo "tests left files behind:" >&2
    echo "$left" >&2
    return 1
  fi
}

isolated ctest --preset web -j "$(nproc)"
left_behind
isolated ctest --preset debug -j "$(nproc)"
left_behind
# The browser build, played in headless Chromium (which keeps its profile in a folder
# of its own, removed afterwards).
bash scripts/web-test.sh
# Whole autoplay sessions take minutes unoptimized: they run once, in release.
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target test_autoplay
isolated ctest --preset release -R '^AutoplayTest\.'
left_behind

# Short forms of the fault and input trials (bash scripts/reliability.sh --long for the full ones).
bash scripts/reliability.sh
# Last, so a formatting slip still leaves the test results on screen.
bash scripts/check_format.sh
