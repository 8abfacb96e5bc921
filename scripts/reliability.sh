#!/usr/bin/env bash
# Fault and input trials of the real game: fuzzing, kill trials, disk faults and the
# soak. The short form (the default, run by scripts/test.sh) takes a couple of
# minutes; --long is the full form (10 minutes per fuzz target, 1,000 kills, 1,000
# battles in the sanitizer build and a long release run for the resident size).
#
#   bash scripts/reliability.sh [--long] [--only fuzz|kill|disk|soak]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

long=0
only=""
while [ $# -gt 0 ]; do
  case "$1" in
    --long) long=1 ;;
    --only) only="${2:?--only needs fuzz, kill, disk or soak}"; shift ;;
    -h|--help) sed -n '2,8p' "$0"; exit 0 ;;
    *) echo "reliability.sh: unknown option '$1'" >&2; exit 2 ;;
  esac
  shift
done
jobs=$(( $(nproc) < 4 ? $(nproc) : 4 ))
failed=()
want() { [ -z "$only" ] || [ "$only" = "$1" ]; }
section() { echo; echo "== $*"; }

# ---- fuzzing ----------------------------------------------------------------------
if want fuzz; then
  section "fuzzing"
  if ! command -v clang++-19 >/dev/null; then
    echo "fuzzing skipped: clang++-19 is not installed (scripts/deps.sh installs it)"
  else
    cmake --preset fuzz >/dev/null
    targets=$(sed -n 's/^dragons_fuzzer(\([a-z_]*\) .*/\1/p' fuzz/CMakeLists.txt)
    # shellcheck disable=SC2086
    cmake --build --preset fuzz -j "$jobs" --target $targets >/dev/null
    seconds=$([ $long = 1 ] && echo 600 || echo 20)
    work=$(mktemp -d /tmp/dragons-fuzz-XXXXXX)
    # Undefined behaviour is a finding too, not a line in the log.
    export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
    pids=()
    for t in $targets; do
      name=${t#fuzz_}
      mkdir -p "$work/$name"
      # The committed seeds stay as they are; what the fuzzer finds goes to a scratch corpus.
      (cd "$work" && exec "$root/build/fuzz/fuzz/$t" -max_total_time="$seconds" -rss_limit_mb=2048 \
          -timeout=25 -artifact_prefix="$work/$name-" "$work/$name" "$root/fuzz/corpus/$name" \
          >"$work/$name.log" 2>&1) &
      pids+=("$!:$name")
    done
    for entry in "${pids[@]}"; do
      pid=${entry%%:*} name=${entry#*:}
      if wait "$pid"; then
        echo "fuzz $name: $(grep -E '^Done [0-9]+ runs' "$work/$name.log" | tail -1), no finding"
      else
        echo "fuzz $name: FINDING (log and input in $work):"
        grep -E 'ERROR|SUMMARY|runtime error|artifact' "$work/$name.log" | head -5
        failed+=("fuzz $name")
      fi
    done
    [ ${#failed[@]} -eq 0 ] && rm -rf "$work"
  fi
fi

# The trials below run the debug build in the short form and the release or
# sanitizer build in the long form.
build_preset() {
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -j "$jobs" --target dragons savetool >/dev/null
}
trial() {
  local title=$1; shift
  if ! python3 "$@"; then failed+=("$title"); fi
}

if want kill; then
  section "kill trials"
  if [ $long = 1 ]; then
    build_preset release
    trial "kill trials" tests/reliability/kill_trial.py --build build/release --kills 1000 --time-limit 5400
  else
    build_preset debug
    trial "kill trials" tests/reliability/kill_trial.py --build build/debug --kills 20 --max-delay 1.0
  fi
fi

if want disk; then
  section "disk faults"
  build_preset debug
  trial "disk faults" tests/reliability/disk_faults.py --build build/debug
fi

if want soak; then
  section "soak"
  if [ $long = 1 ]; then
    build_preset asan
    trial "soak (sanitizers)" tests/reliability/soak.py --build build/asan --battles 1000 --time-limit 9000
    build_preset release
    trial "soak (release memory)" tests/reliability/soak.py --build build/release --battles 1000 \
      --run-seconds 100000 --time-limit 3600
  else
    build_preset debug
    trial "soak" tests/reliability/soak.py --build build/debug --battles 20 --time-limit 300
  fi
fi

echo
if [ ${#failed[@]} -gt 0 ]; then
  echo "reliability: FAILED: ${failed[*]}"
  exit 1
fi
echo "reliability: all trials passed"
