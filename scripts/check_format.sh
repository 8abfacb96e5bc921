#!/usr/bin/env bash
# Fails when a C++ source drifts from .clang-format (clang-format --dry-run -Werror).
# With --fix, rewrites the drifting files in place instead.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=(--dry-run -Werror)
[ "${1:-}" = --fix ] && mode=(-i)
mapfile -t files < <(git ls-files '*.h' '*.hpp' '*.cpp' '*.cc' | grep -E '^(src|tests|tools|bench|fuzz)/')
[ ${#files[@]} -gt 0 ] || exit 0
if ! clang-format "${mode[@]}" "${files[@]}"; then
  echo "format: sources drift from .clang-format; run: bash scripts/check_format.sh --fix" >&2
  exit 1
fi
