#!/usr/bin/env bash
# Builds the game in release and writes a picture of the main game screen through the
# window front end: docs/main-screen.png by default. Without a display it runs the
# window on a virtual one (xvfb-run). Usage: scripts/screenshot.sh [FILE.png] [FRAMES]
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-docs/main-screen.png}"
frames="${2:-900}"
bash scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j 4 --target dragons
mkdir -p "$(dirname "$out")"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
run=(./build/release/src/app/dragons --ads never --seed 7 --data-dir "$data" --frames "$frames" --screenshot "$out")
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x1024x24" "${run[@]}"
else
  SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" "${run[@]}"
fi
echo "wrote $out"
