#!/usr/bin/env bash
# Checks the include layering and the formatting, builds everything in the debug
# preset and the browser build (web preset), runs every test through ctest (each test
# executable also runs whole, in shuffled order, in one process) in both, then the
# browser build's tests in headless Chromium and the short reliability trials.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps-web.sh
python3 scripts/check_layers.py
cmake --preset debug >/dev/null
cmake --build --preset debug -j "$(nproc)"
# The browser build first: its node tests, and the programs the desktop's web tests run.
cmake --preset web >/dev/null
cmake --build --preset web -j "$(nproc)"
ctest --preset web -j "$(nproc)"
ctest --preset debug -j "$(nproc)"
# The browser build, played in headless Chromium.
bash scripts/web-test.sh
# Short forms of the fault and input trials (bash scripts/reliability.sh --long for the full ones).
bash scripts/reliability.sh
# Last, so a formatting slip still leaves the test results on screen.
bash scripts/check_format.sh
