#!/usr/bin/env bash
# Installs what the browser build and its tests need beyond the desktop's packages:
# the web toolchain, headless Chromium, Pillow for the phone-sized atlases, and the
# pinned npm packages of web/package-lock.json. Only what is missing is installed.
set -euo pipefail
cd "$(dirname "$0")/.."
# The web toolchain, headless Chromium and Pillow, beside the desktop's packages.
bash scripts/deps.sh emscripten binaryen nodejs chromium python3-pil
# Some node packages bring npm with them; Debian's own is needed only where none came.
command -v npm >/dev/null || bash scripts/deps.sh npm
# The lock file pins every package; a tree installed from this very lock file is left alone.
if ! cmp -s web/package-lock.json web/node_modules/.installed-lock.json 2>/dev/null; then
  (cd web && npm ci --no-audit --no-fund)
  cp web/package-lock.json web/node_modules/.installed-lock.json
fi
