#!/usr/bin/env bash
# Renders every screen of the game into docs/screens/ as PNG pictures, with a contact
# sheet of them all (docs/screens/contact-sheet.png). It plays through the automation
# driver: headless games on the simulated clock (seeded, so the pictures repeat), whose
# screenshots the window front end draws offscreen. No display is needed, so it runs
# the same on a desktop, under xvfb-run or on a bare server.
#
#   bash scripts/screens.sh [--out DIR] [--build-dir DIR] [--no-build]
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
while [ $# -gt 0 ]; do
  case "$1" in
    --out) out="${2:?--out needs a folder}"; shift 2 ;;
    --build-dir) build="${2:?--build-dir needs a folder}"; shift 2 ;;
    --no-build) do_build=0; shift ;;
    -h|--help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "screens: unknown option '$1' (see --help)" >&2; exit 2 ;;
  esac
done

fail() { echo "screens: $*" >&2; exit 1; }

command -v python3 >/dev/null || fail "needs python3"
command -v montage >/dev/null || fail "needs ImageMagick's montage for the contact sheet (apt-get install imagemagick, or bash scripts/deps.sh)"

if [ "$do_build" = 1 ]; then
  DRAGONS_FRONTEND=1 bash scripts/deps.sh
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
SDL_AUDIODRIVER=dummy timeout --kill-after=10 "${SCREENS_TIMEOUT:-300}" \
  python3 - "$root" "$game" "$savetool" "$work" <<'PY' || fail "rendering the screens failed (see above)"
import json
import os
import subprocess
import sys

root, game, savetool, work = sys.argv[1:5]
sys.path.insert(0, os.path.join(root, "tools", "drive"))
from drive import DriveError, Session, parse_short  # noqa: E402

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

# Sessions: (name, extra game arguments, save record or None, steps). A step is a driver
# command in its short form, or ("shot", file name, title).
SESSIONS = [
    ("first run", [], None, [
        "step 60",
        ("shot", "01-loading", "loading"),
        "tap AgeBtn", "step 30",
        ("shot", "02-age-notice", "age notice"),
        "tap CloseBtn", "step 20",
        "until panel GamePanel", "step 30",
        ("shot", "03-main-tutorial", "main game, tutorial"),
        # The tutorial: move the dragon, buy one, merge the two into a new record.
        "drag 12 7", "step 5", "tap AttackBtn", "step 20", "drag 0 7",
        "until panel MonsterPanel 120", "step 40",
        ("shot", "04-new-unit", "new unit"),
        "tap ContinueBtn", "step 40",
        "tap StartBtn", "until state Runing 10", "step 90",
        ("shot", "05-battle", "battle"),
        "until panel CelebratePanel 3600", "step 50",
        ("shot", "06-result-wheel", "result wheel"),
    ]),
    ("seasoned player", [], SEASONED, [
        "until panel GamePanel", "step 40",
        ("shot", "07-main-game", "main game"),
        # The tip bubble rises twenty seconds into the battle's preparation.
        "step 1190",
        ("shot", "08-tip", "tip"),
        "tap SettingBtn", "until panel SettingPanel 10", "step 40",
        ("shot", "09-settings", "settings"),
        "tap CloseBtn", "step 40",
        "tap CardBtn", "until panel CardPanel 10", "step 40",
        ("shot", "10-catalogue-dragons", "catalogue: dragons"),
        "tap WarriorsBtn", "step 10",
        ("shot", "11-catalogue-warriors", "catalogue: warriors"),
        "tap CloseBtn", "step 40",
        "tap CardADBtn", "until panel CardADPanel 10", "step 40",
        ("shot", "12-catalogue-adverts", "catalogue by adverts"),
        "tap CloseBtn", "step 40",
        "tap SceneBtn", "until panel ScenePanel 10", "step 40",
        ("shot", "13-scene-selection", "scene selection"),
        "tap CloseBtn", "step 40",
        "tap PVPBtn", "until panel PVPPanel 10", "step 40",
        ("shot", "14-match", "match"),
        "step 200",
        "tap StartBtn", "until state Runing 10", "step 50",
        ("shot", "15-battle-match", "battle, match"),
        "until panel CelebratePanel 4000", "step 30",
        # No advert fills in these runs: claiming says so in a toast.
        "tap ClaimBtn", "until panel TipPanel 60", "step 15",
        ("shot", "16-toast", "toast"),
        "step 240", "tap NoBtn", "until panel RatePanel 300", "step 40",
        ("shot", "17-rating", "rating"),
    ]),
    ("diagnostics", ["--fps"], None, [
        "until panel GamePanel", "step 40",
        # The overlay's "Log" toggle, in screen pixels from the top left.
        "tap 615 125", "step 5",
        ("shot", "18-frame-rate-and-log", "frame rate and log overlay"),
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
    with open(log, "w", encoding="utf-8") as err:
        session = Session.spawn(game, ["--ads", "never", "--seed", "7", "--data-dir", data, *extra], stderr=err)
        try:
            for step in steps:
                if isinstance(step, tuple):
                    _, file, title = step
                    path = os.path.join(shots, file + ".png")
                    text = "screenshot " + path
                else:
                    text = step
                try:
                    reply = session.send(parse_short(text))
                except DriveError as e:
                    fail(name, text, str(e), log)
                if not reply.get("ok"):
                    fail(name, text, reply.get("error", json.dumps(reply)), log)
                if isinstance(step, tuple):
                    if not os.path.isfile(path) or os.path.getsize(path) == 0:
                        fail(name, text, "no picture was written", log)
                    titles.append((file, title))
                    print(f"  {file}.png  {title}")
            session.send({"cmd": "quit"})
        finally:
            session.close()

with open(os.path.join(work, "titles.txt"), "w", encoding="utf-8") as f:
    for file, title in titles:
        f.write(f"{file}\t{title}\n")
PY

# The contact sheet: every picture under its title, six to a row.
sheet=(montage -background '#202024' -fill '#e8e8e8' -pointsize 18)
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
[ -f "$font" ] && sheet+=(-font "$font")
while IFS=$'\t' read -r file title; do
  sheet+=(-label "$title" "$work/shots/$file.png")
done < "$work/titles.txt"
sheet+=(-tile 6x -geometry 270x585+10+10 "$work/shots/contact-sheet.png")
"${sheet[@]}" || fail "montage could not make the contact sheet"

# Only a complete run replaces the pictures.
mkdir -p "$out"
find "$out" -maxdepth 1 -name '*.png' -delete
mv "$work"/shots/*.png "$out/"
echo "screens: wrote $(ls "$out"/*.png | wc -l) pictures to $out in $(( $(date +%s) - start )) s (contact sheet: $out/contact-sheet.png)"
