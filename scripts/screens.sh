#!/usr/bin/env bash
# Renders every screen of the game into docs/screens/ as PNG pictures, with a contact
# sheet of them all (docs/screens/contact-sheet.png). It plays through the automation
# driver, tapping and dragging as a player does, in seeded games on the simulated clock
# (frames run as fast as they go).
#
# By default each game runs in a window of the SDL front end on a virtual display
# (xvfb-run, 1280x1024, so the window and its pictures have the same size everywhere)
# and signs in as a player would; the driver listens on a loopback port. Such a game
# runs its frames between the driver's commands too, so animations may stand a few
# frames apart from one run to the next. With --offscreen the games run headless on
# the driver's pipes, frame for frame the same every run, and the front end draws the
# pictures with SDL's software renderer instead, with no display at all.
#
#   bash scripts/screens.sh [--out DIR] [--build-dir DIR] [--no-build] [--offscreen]
#
# Builds the release preset first (the game and the save tool) unless --no-build.
# Every step is checked: a screen that does not appear stops the run with the step, the
# game's answer and the game's last lines, and the pictures already in the output folder
# are kept as they were. The whole run is bounded by a time limit (SCREENS_TIMEOUT,
# seconds, default 300).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"

out="docs/screens"
build="build/release"
do_build=1
mode=window
while [ $# -gt 0 ]; do
  case "$1" in
    --out) out="${2:?--out needs a folder}"; shift 2 ;;
    --build-dir) build="${2:?--build-dir needs a folder}"; shift 2 ;;
    --no-build) do_build=0; shift ;;
    --offscreen) mode=offscreen; shift ;;
    -h|--help) sed -n '2,21p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "screens: unknown option '$1' (see --help)" >&2; exit 2 ;;
  esac
done

fail() { echo "screens: $*" >&2; exit 1; }

command -v python3 >/dev/null || fail "needs python3"
if [ "$mode" = window ]; then
  command -v xvfb-run >/dev/null || fail "needs xvfb-run for the window (apt-get install xvfb xauth), or run with --offscreen"
fi
command -v montage >/dev/null || fail "needs ImageMagick's montage for the contact sheet (apt-get install imagemagick, or bash scripts/deps.sh)"

if [ "$do_build" = 1 ]; then
  bash scripts/deps.sh
  if [ "$build" = "build/release" ] || [ "$build" = "$root/build/release" ]; then
    cmake --preset release >/dev/null
    cmake --build --preset release -j 4 --target dragons savetool
  else
    cmake --build "$build" -j 4 --target dragons savetool
  fi
fi
case "$build" in /*) ;; *) build="$root/$build" ;; esac
game="$build/src/app/dragons"
savetool="$build/tools/savetool/savetool"
[ -x "$game" ] || fail "no game program at $game (build it, or drop --no-build)"
[ -x "$savetool" ] || fail "no save tool at $savetool (build it, or drop --no-build)"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/shots"

start=$(date +%s)
run=(python3 "$work/render.py" "$root" "$game" "$savetool" "$work" "$mode")
[ "$mode" = window ] && run=(xvfb-run -a -s "-screen 0 1280x1024x24" "${run[@]}")
cat > "$work/render.py" <<'PY'
import json
import os
import re
import secrets
import shutil
import subprocess
import sys
import time

root, game, savetool, work, mode = sys.argv[1:6]
window = mode == "window"
sys.path.insert(0, os.path.join(root, "tools", "drive"))
from drive import DriveError, Session, parse_short  # noqa: E402

# The simulated sign-in dialog's guest button, in screen pixels from the top left.
GUEST_BUTTON = "tap 335 1391"
# A window's game starts signed out: the player signs in as a guest.
SIGN_IN = [("window", "tap LoginBtn"), ("window", "step 20"),
           ("window", ("shot", "03-sign-in", "sign-in")),
           ("window", GUEST_BUTTON), ("window", "step 5")]
SIGN_IN_QUIET = [("window", "tap LoginBtn"), ("window", "step 20"), ("window", GUEST_BUTTON), ("window", "step 5")]

shots = os.path.join(work, "shots")

# A player some levels in: gold to spend, a mixed board, the tutorial done, two scenes
# owned and the rating prompt due after the next battle.
SEASONED = {
    "goldNum": 5000.0, "leftLevel": 6, "rightLevel": 5, "level": 5,
    "monsterArr": [5, 5, 3, -1, -1, 54, 2, 7, 52, -1, 1, 51, 53, -1, 6],
    "gameCount": 2, "vibState": 1, "soundState": 1, "musicState": 1, "sceneId": 3,
    "combatValue": 0, "tutorialStep": 6, "attackMaxLv": 9, "longMaxLv": 6,
    "rateTimestamp": 0, "rateState": -1, "sceneList": [2, 3],
}

# A full board of unequal units, with nothing to merge.
STUCK = dict(SEASONED, monsterArr=[1, 2, 3, 4, 5, 6, 7, 8, 51, 52, 53, 54, 55, 56, 57], longMaxLv=7, gameCount=1)

# Sessions: (name, extra game arguments, save record or None, steps). A step is a driver
# command in its short form, or ("shot", file name, title).
SESSIONS = [
    ("first run", [], None, [
        "step 60",
        ("shot", "01-loading", "loading"),
        "tap AgeBtn", "step 30",
        ("shot", "02-age-notice", "age notice"),
        "tap CloseBtn", "step 20",
        *SIGN_IN,
        "until panel GamePanel", "step 30",
        ("shot", "04-main-tutorial", "main game, tutorial"),
        # The tutorial: move the dragon, buy one, merge the two into a new record.
        "drag 12 7", "step 5", "tap AttackBtn", "step 20", "drag 0 7",
        "until panel MonsterPanel 120", "step 40",
        ("shot", "05-new-unit", "new unit"),
        "tap ContinueBtn", "step 40",
        "tap StartBtn", "until state Runing 10", "step 90",
        ("shot", "06-battle", "battle"),
        "until panel CelebratePanel 3600", "step 50",
        ("shot", "07-result-wheel", "result wheel"),
    ]),
    ("seasoned player", [], SEASONED, [
        *SIGN_IN_QUIET,
        "until panel GamePanel", "step 40",
        ("shot", "08-main-game", "main game"),
        # The tip bubble rises twenty seconds into the battle's preparation.
        ("tip",),
        ("shot", "09-tip", "tip"),
        "tap SettingBtn", "until panel SettingPanel 10", "step 40",
        ("shot", "10-settings", "settings"),
        "tap CloseBtn", "step 40",
        "tap CardBtn", "until panel CardPanel 10", "step 40",
        ("shot", "11-catalogue-dragons", "catalogue: dragons"),
        "tap WarriorsBtn", "step 10",
        ("shot", "12-catalogue-warriors", "catalogue: warriors"),
        "tap CloseBtn", "step 40",
        "tap CardADBtn", "until panel CardADPanel 10", "step 40",
        ("shot", "13-catalogue-adverts", "catalogue by adverts"),
        "tap CloseBtn", "step 40",
        "tap SceneBtn", "until panel ScenePanel 10", "step 40",
        ("shot", "14-scene-selection", "scene selection"),
        "tap CloseBtn", "step 40",
        "tap PVPBtn", "until panel PVPPanel 10", "step 40",
        ("shot", "15-match", "match"),
        "step 200",
        "tap StartBtn", "until state Runing 10", "step 50",
        ("shot", "16-battle-match", "battle, match"),
        "until panel CelebratePanel 4000", "step 30",
        # No advert fills in these runs: claiming says so in a toast.
        "tap ClaimBtn", "until panel TipPanel 60", "step 15",
        ("shot", "17-toast", "toast"),
        "step 240", "tap NoBtn", "until panel RatePanel 300", "step 40",
        ("shot", "18-rating", "rating"),
    ]),
    ("diagnostics", ["--fps"], None, [
        *SIGN_IN_QUIET,
        "until panel GamePanel", "step 40",
        # A press on the open battlefield first: the driver names the object under a
        # tap from the pointer's last press, which the overlay's own presses leave
        # pointing at the loading screen's login button, long destroyed.
        "tap 540 1000", "step 5",
        # The overlay's "Log" toggle, in screen pixels from the top left.
        "tap 615 125", "step 5",
        ("shot", "19-frame-rate-and-log", "frame rate and log overlay"),
    ]),
    # Every cell holds a unit and none can merge: the recycle target shows under the
    # buy buttons, and a unit dragged onto it asks first.
    ("stuck board", [], STUCK, [
        *SIGN_IN_QUIET,
        "until panel GamePanel", "step 40",
        "pointer down 182 1417", "pointer move 300 1700", "pointer move 480 2100",
        "pointer move 540 2255", "pointer move 540 2261", "pointer up 540 2261", "step 20",
        ("shot", "20-recycle", "recycling a unit"),
    ]),
]


def fail(session, step, why, log):
    print(f"screens: {session}: step '{step}' failed: {why}", file=sys.stderr)
    try:
        with open(log, encoding="utf-8", errors="replace") as f:
            tail = f.readlines()[-15:]
        if tail:
            print("screens: the game's last lines:", file=sys.stderr)
            sys.stderr.writelines("  " + line for line in tail)
    except OSError:
        pass
    sys.exit(1)


def start_game(name, args, log):
    """The game and a driver session: its pipes offscreen, its port in a window."""
    if not window:
        err = open(log, "w", encoding="utf-8")
        session = Session.spawn(game, args, stderr=err)
        return session, session.process, err
    token = secrets.token_hex(16)
    err = open(log, "w", encoding="utf-8")
    # --screenshot keeps a window on the simulated clock (its last frame goes to a
    # spare file at the end); the port session answers between its frames.
    proc = subprocess.Popen([game, *args, "--drive-port", "0",
                             "--screenshot", os.path.join(work, "last-" + name.replace(" ", "-") + ".png")],
                            stdin=subprocess.DEVNULL, stdout=err, stderr=err,
                            env={**os.environ, "DRAGONS_DRIVE_TOKEN": token})
    deadline = time.time() + 60
    port = None
    while port is None:
        if proc.poll() is not None:
            fail(name, "start", f"the game ended at once (exit {proc.returncode})", log)
        if time.time() > deadline:
            proc.kill()
            fail(name, "start", "the game did not open its driver port within a minute", log)
        with open(log, encoding="utf-8", errors="replace") as f:
            found = re.search(r"drive: listening on 127\.0\.0\.1:(\d+)", f.read())
        if found:
            port = int(found.group(1))
        else:
            time.sleep(0.1)
    if "no window could open" in open(log, encoding="utf-8", errors="replace").read():
        proc.kill()
        fail(name, "start", "no window could open on the virtual display", log)
    return Session.connect(port, token), proc, err


def wait_for_tip(session, name, log):
    """Steps until the main screen's tip bubble stands at full size (it rises twenty
    seconds into a battle's preparation and shrinks three seconds later)."""
    for _ in range(300):
        reply = session.send({"cmd": "find", "name": "TipMask"})
        rect = reply.get("rect") if reply.get("ok") else None
        if rect and rect[2] > 300:
            session.send({"cmd": "step", "frames": 20})
            return
        session.send({"cmd": "step", "frames": 10})
    fail(name, "tip", "the tip bubble never rose", log)


titles = []
for name, extra, record, steps in SESSIONS:
    data = os.path.join(work, "data-" + name.replace(" ", "-"))
    os.makedirs(os.path.join(data, "data"))
    if record is not None:
        record_file = os.path.join(work, "record.json")
        with open(record_file, "w", encoding="utf-8") as f:
            json.dump(record, f)
        made = subprocess.run([savetool, "encode", record_file, os.path.join(data, "data", "dragons.korvel")],
                              capture_output=True, text=True)
        if made.returncode != 0:
            print(f"screens: {name}: cannot write the save: {made.stderr.strip()}", file=sys.stderr)
            sys.exit(1)
    log = os.path.join(work, "game-" + name.replace(" ", "-") + ".log")
    session, proc, err = start_game(name, ["--ads", "never", "--seed", "7", "--data-dir", data, *extra], log)
    try:
        for step in steps:
            if isinstance(step, tuple) and step[0] == "window":
                if not window:
                    continue
                step = step[1]
            if step == ("tip",):
                wait_for_tip(session, name, log)
                continue
            shot = isinstance(step, tuple)
            if shot:
                _, file, title = step
                path = os.path.join(shots, file + ".png")
                # A port session writes only plain names, inside its data folder.
                text = "screenshot " + (file + ".png" if window else path)
            else:
                text = step
            try:
                reply = session.send(parse_short(text))
            except (DriveError, OSError) as e:
                fail(name, text, str(e), log)
            if not reply.get("ok"):
                fail(name, text, reply.get("error", json.dumps(reply)), log)
            if shot:
                if window and reply.get("file"):
                    shutil.move(reply["file"], path)
                if not os.path.isfile(path) or os.path.getsize(path) == 0:
                    fail(name, text, "no picture was written", log)
                titles.append((file, title))
                print(f"  {file}.png  {title}", flush=True)
        session.send({"cmd": "quit"})
    finally:
        session.close()
        try:
            proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            proc.kill()
        err.close()

with open(os.path.join(work, "titles.txt"), "w", encoding="utf-8") as f:
    for file, title in titles:
        f.write(f"{file}\t{title}\n")
PY
rc=0
SDL_AUDIODRIVER=dummy timeout --kill-after=10 "${SCREENS_TIMEOUT:-300}" "${run[@]}" || rc=$?
[ "$rc" = 124 ] && fail "rendering the screens took longer than ${SCREENS_TIMEOUT:-300} s; stopped"
[ "$rc" = 0 ] || fail "rendering the screens failed (see above)"

# The contact sheet: every picture under its title, six to a row.
sheet=(montage -background '#202024' -fill '#e8e8e8' -pointsize 18)
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
[ -f "$font" ] && sheet+=(-font "$font")
while IFS=$'\t' read -r file title; do
  sheet+=(-label "$title" "$work/shots/$file.png")
done < "$work/titles.txt"
sheet+=(-tile 6x -geometry 240x520+8+8 -depth 8 -define png:compression-level=9 "PNG24:$work/shots/contact-sheet.png")
"${sheet[@]}" || fail "montage could not make the contact sheet"

# Only a complete run replaces the pictures.
mkdir -p "$out"
find "$out" -maxdepth 1 -name '*.png' -delete
mv "$work"/shots/*.png "$out/"
echo "screens: wrote $(ls "$out"/*.png | wc -l) pictures to $out in $(( $(date +%s) - start )) s (contact sheet: $out/contact-sheet.png)"
