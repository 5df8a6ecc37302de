#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes app/screenshot.png, the picture of a game in progress that the package
# ships: builds the game, starts it under a private X server in a scratch
# folder holding the tiles, opens a few cells and takes the window's picture.
# Needs convert (imagemagick), which tools/deps.sh installs.
#   tools/screenshot.sh [OUTPUT.png]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$(realpath -m "${1:-$root/app/screenshot.png}")"
command -v convert >/dev/null || { echo "convert manque : apt-get install imagemagick" >&2; exit 1; }
"$root/tools/deps.sh"
"$root/tools/build.sh"
build="${VORANDEL_BUILD_DIR:-$root/build}"

exec "$root/tests/e2e/run-under-xvfb.sh" bash -c '
set -euo pipefail
source "$1/tests/e2e/xgame.sh"
game="$2"; out="$3"
dir="$(mktemp -d)"
trap "kill \$pid 2>/dev/null || true; rm -rf \"\$dir\"" EXIT
cp -r "$1/Images" "$dir/Images"
cd "$dir"
# Opens cells until eight are open; a game lost on the way is left and a new
# one started in a new process, so the picture never shows a bomb.
play() {
  QT_QPA_PLATFORM=xcb "$game" & pid=$!
  wait_windows Vorandel 1 || { echo "la fenêtre du jeu n'"'"'apparaît pas" >&2; exit 1; }
  win="$(windows Vorandel | head -1)"
  sleep 0.5
  local opened=0 cell
  for cell in 3,2 16,7 9,5 12,1 5,8 17,3 1,6 10,8 14,4 7,0 2,3 18,8 11,6 6,4 15,2 8,8; do
    click_cell "$win" "${cell%,*}" "${cell#*,}"
    sleep 0.4
    if [ "$(windows Vorandel | wc -l)" -gt 1 ]; then
      kill "$pid"; wait "$pid" 2>/dev/null || true
      return 1
    fi
    opened=$((opened + 1))
    [ "$opened" -ge 8 ] && return 0
  done
}
for attempt in $(seq 1 30); do play && break; done
[ "$attempt" -lt 30 ] || { echo "aucune partie sans bombe en 30 essais" >&2; exit 1; }
xdotool mousemove 1200 1000
sleep 0.3
xwd -silent -id "$win" | convert xwd:- -strip png:"$out"
echo "$out"
' screenshot "$root" "$build/app/vorandel" "$out"
