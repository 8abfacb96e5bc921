#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing, and any
# further packages named as arguments (scripts/deps-web.sh names the web build's).
set -euo pipefail
want=(g++ cmake ninja-build pkg-config nlohmann-json3-dev libfmt-dev libsqlite3-dev
      libcurl4-openssl-dev nettle-dev libmpg123-dev libgtest-dev libgmock-dev
      libbenchmark-dev openssl ca-certificates python3 libsndfile1-dev
      libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev fonts-noto-cjk
      xvfb xauth libimgui-dev
      xdg-utils   # xdg-utils: the desktop's opener for the privacy and store pages
      imagemagick) # scripts/screens.sh lays its contact sheet out with montage
missing=()
want+=(libzip-dev zlib1g-dev) # asset bundles
want+=(python3-matplotlib python3-numpy) # the balance report's plots and fits (tools/simulate)
want+=(clang-format)           # scripts/check_format.sh
want+=(libcairo2-dev)          # the build draws the game's art with cairo (tools/assetgen)
want+=(libunibreak-dev)        # line breaking of the window's text labels
want+=(clang-19 libclang-rt-19-dev) # the fuzz preset: libFuzzer that instruments coroutines
want+=(util-linux)             # setpriv: a test run as root plays on a folder it may not write
want+=("$@")
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" = 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi
