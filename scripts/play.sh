#!/usr/bin/env bash
# Builds the game in release and runs it; extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target dragons
exec ./build/release/src/app/dragons "$@"
