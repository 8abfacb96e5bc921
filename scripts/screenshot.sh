#!/usr/bin/env bash
# Builds the game in release and writes a picture of the main game screen drawn by the
# front end: docs/main-screen.png by default. The run is headless (drawn offscreen, the
# simulated clock, the guest account that headless runs sign in with), so it needs no
# display and gives the same picture every time. Usage: scripts/screenshot.sh [FILE.png] [FRAMES]
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-docs/main-screen.png}"
frames="${2:-1200}"
bash scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j 4 --target dragons
mkdir -p "$(dirname "$out")"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
SDL_AUDIODRIVER=dummy ./build/release/src/app/dragons --headless --ads never --seed 7 --data-dir "$data" \
  --frames "$frames" --screenshot "$out"
echo "wrote $out"
