#!/usr/bin/env bash
# Builds everything in the debug preset, runs every test through ctest, then the short
# reliability trials.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset debug >/dev/null
cmake --build --preset debug -j "$(nproc)"
ctest --preset debug -j "$(nproc)"
# Short forms of the fault and input trials (bash scripts/reliability.sh --long for the full ones).
bash scripts/reliability.sh
