#!/usr/bin/env python3
"""Soak: the autoplay bot plays battles until it has fought the number asked for, in
runs of the game one after another on the same save. A sanitizer build must end every
run with status 0 and no sanitizer report; the resident size of each run is sampled,
and the first and last samples of the longest run say whether memory stays flat.

    soak.py --build build/asan --battles 1000
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gamelib  # noqa: E402
from gamelib import TrialError  # noqa: E402

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
REPORTS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:", "SUMMARY: UndefinedBehaviorSanitizer")
BATTLES = re.compile(r"battles (\d+)")


def one_run(tools, data_dir, seconds, seed):
    """Plays seconds of game time; returns (battles, rss samples in kB, log lines)."""
    env = dict(os.environ)
    env.setdefault("ASAN_OPTIONS", "detect_leaks=1:abort_on_error=0")
    proc = subprocess.Popen([tools.game, "--headless", "--autoplay", "--seconds", str(seconds),
                             "--data-dir", data_dir, "--seed", str(seed)],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=env)
    err, out = [], []
    readers = [threading.Thread(target=lambda: err.extend(l.rstrip("\n") for l in proc.stderr), daemon=True),
               threading.Thread(target=lambda: out.extend(l.rstrip("\n") for l in proc.stdout), daemon=True)]
    for t in readers:
        t.start()
    samples = []
    while proc.poll() is None:
        kb = gamelib.rss_kb(proc.pid)
        if kb:
            samples.append(kb)
        time.sleep(0.25)
    for t in readers:
        t.join(timeout=10)
    reports = [l for l in err if any(r in l for r in REPORTS)]
    if reports or proc.returncode != 0:
        tail = "\n".join(err[-40:])
        raise TrialError("the run (seed %d) exited %s with %d sanitizer lines:\n%s"
                         % (seed, proc.returncode, len(reports), tail))
    summary = [l for l in out if l.startswith("autoplay:")]
    m = BATTLES.search(summary[-1]) if summary else None
    if not m:
        raise TrialError("the bot wrote no summary; its log:\n" + "\n".join(err[-20:]))
    return int(m.group(1)), samples, summary[-1]


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", required=True)
    ap.add_argument("--battles", type=int, default=20)
    ap.add_argument("--run-seconds", type=float, default=3000, help="game seconds per run")
    ap.add_argument("--time-limit", type=float, default=7200, help="stop after this many wall seconds")
    a = ap.parse_args()
    tools = gamelib.Tools(a.build, SOURCE)
    start = time.monotonic()
    total, runs, longest = 0, 0, []
    with tempfile.TemporaryDirectory(prefix="dragons-soak-") as data_dir:
        while total < a.battles:
            if time.monotonic() - start > a.time_limit:
                print("soak: stopped by the time limit after %d of %d battles" % (total, a.battles))
                return 1
            runs += 1
            # The last run plays only what is left (a battle is some 30 game seconds).
            seconds = min(a.run_seconds, max(60.0, (a.battles - total) * 40.0))
            battles, samples, summary = one_run(tools, data_dir, seconds, runs)
            total += battles
            if len(samples) > len(longest):
                longest = samples
            print("soak: run %d: %s" % (runs, summary), flush=True)
            if battles == 0:
                raise TrialError("a run of %.0f game seconds fought no battle" % seconds)
    elapsed = time.monotonic() - start
    # The first sample after start-up (a second in) against the last one.
    first = longest[min(4, len(longest) - 1)] if longest else 0
    last = longest[-1] if longest else 0
    print("soak: %d battles in %d runs, %.0f s, no sanitizer report; resident size of the longest run "
          "first %d kB, last %d kB, peak %d kB" % (total, runs, elapsed, first, last, max(longest or [0])))
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except TrialError as e:
        print("soak FAILED: %s" % e)
        sys.exit(1)
