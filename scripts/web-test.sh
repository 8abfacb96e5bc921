#!/usr/bin/env bash
# The browser build's tests: builds the web preset (installing the toolchain, Chromium
# and the pinned npm packages where missing) and runs in headless Chromium
# tests/web/browser_test.js (play, reload, pictures, downloads), storage_test.js
# (storage refused or full) and fetch_test.js (web requests through the browser).
# Where the toolchain or the browser cannot be installed it says so in one line and
# succeeds.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! bash scripts/deps-web.sh >/tmp/dragons-deps-web.log 2>&1; then
  if ! command -v emcc >/dev/null || [ ! -x /usr/bin/chromium ] || [ ! -d web/node_modules/puppeteer-core ]; then
    echo "browser tests skipped: the web toolchain or Chromium cannot be installed here (see /tmp/dragons-deps-web.log)"
    exit 0
  fi
fi
export CMAKE_CXX_COMPILER_LAUNCHER="${CMAKE_CXX_COMPILER_LAUNCHER:-$(command -v ccache || true)}"
cmake --preset web >/dev/null
cmake --build --preset web -j "$(nproc)"
status=0
for t in tests/web/browser_test.js tests/web/storage_test.js tests/web/fetch_test.js; do
  rc=0
  node "$t" build/web || rc=$?
  [ "$rc" = 77 ] && rc=0
  [ "$rc" = 0 ] || status=$rc
done
exit "$status"
