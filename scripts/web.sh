#!/usr/bin/env bash
# Builds the browser build and serves build/web on this machine:
#
#   bash scripts/web.sh            # http://127.0.0.1:8080/dragons.html
#   bash scripts/web.sh --lan      # on this machine's network address, for a phone
#   bash scripts/web.sh --port N   # another port
#   bash scripts/web.sh --no-build # serve what was built last
#
# Installs what is missing first (scripts/deps-web.sh). Ctrl-C stops the server.
set -euo pipefail
cd "$(dirname "$0")/.."
host=127.0.0.1
port=8080
build=1
while [ $# -gt 0 ]; do
  case "$1" in
    --lan) host=lan ;;
    --port) port="$2"; shift ;;
    --no-build) build=0 ;;
    -h|--help) sed -n 2,9p "$0"; exit 0 ;;
    *) echo "web.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
if [ "$build" = 1 ]; then
  bash scripts/deps-web.sh
  export CMAKE_CXX_COMPILER_LAUNCHER="${CMAKE_CXX_COMPILER_LAUNCHER:-$(command -v ccache || true)}"
  cmake --preset web >/dev/null
  cmake --build --preset web -j "$(nproc)"
fi
if [ "$host" = lan ]; then
  # The address of the route out, which is the one a phone on the same network reaches.
  host=$(hostname -I 2>/dev/null | awk "{print \$1}")
  [ -n "$host" ] || { echo "web.sh: no network address found" >&2; exit 1; }
fi
exec /usr/bin/python3 web/tools/serve.py --root build/web --host "$host" --port "$port"
