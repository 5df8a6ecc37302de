#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes app/screenshot.png, the picture of a game in progress that the package
# ships: builds the game, starts it under a private X server in a scratch
# folder holding the tiles, sets a board of 40 x 30 cells, opens some of
# them and takes the window's picture.
# Needs convert (imagemagick), which tools/deps.sh installs.
#   tools/screenshot.sh [OUTPUT.png]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$(realpath -m "${1:-$root/app/screenshot.png}")"
command -v convert >/dev/null || { echo "convert manque : apt-get install imagemagick" >&2; exit 1; }
"$root/tools/deps.sh"
cmake -S "$root" -B "${VORANDEL_BUILD_DIR:-$root/build}" >/dev/null
cmake --build "${VORANDEL_BUILD_DIR:-$root/build}" -j"${VORANDEL_JOBS:-6}" --target vorandel
build="${VORANDEL_BUILD_DIR:-$root/build}"

exec "$root/tests/e2e/run-under-xvfb.sh" bash -c '
set -euo pipefail
source "$1/tests/e2e/xgame.sh"
game="$2"; out="$3"
dir="$(mktemp -d)"
trap "kill \$pid 2>/dev/null || true; rm -rf \"\$dir\"" EXIT
cp -r "$1/Images" "$dir/Images"
cd "$dir"
# On a board of 40 x 30 at the easy level, opens cells until five clicks
# have opened some; a game lost on the way is left and a new one started in
# a new process, so the picture never shows a bomb.
play() {
  QT_QPA_PLATFORM=xcb "$game" & pid=$!
  wait_windows Vorandel 1 || { echo "la fenêtre du jeu n'"'"'apparaît pas" >&2; exit 1; }
  win="$(windows Vorandel | head -1)"
  sleep 0.5
  # The size is chosen between games: the first one is ended (nothing
  # opened, no score), the easy level chosen, the size set, a game started.
  press "$win" ctrl+f
  sleep 0.2
  press "$win" ctrl+F1
  press "$win" ctrl+t
  wait_windows "Changer la taille de l'"'"'aire de jeu" 1 || { echo "la boîte de la taille n'"'"'apparaît pas" >&2; exit 1; }
  local box
  box="$(windows "Changer la taille de l'"'"'aire de jeu" | head -1)"
  press "$box" ctrl+a
  xdotool type --window "$box" --delay 20 40
  press "$box" Tab ctrl+a
  xdotool type --window "$box" --delay 20 30
  press "$box" Return
  sleep 0.5
  press "$win" ctrl+n
  sleep 0.8
  local opened=0 n
  for n in $(seq 0 59); do
    click_cell "$win" $(( (n * 17 + 5) % 40 )) $(( (n * 11 + 3) % 30 ))
    sleep 0.3
    if [ "$(windows Vorandel | wc -l)" -gt 1 ]; then
      kill "$pid"; wait "$pid" 2>/dev/null || true
      return 1
    fi
    opened=$((opened + 1))
    [ "$opened" -ge 5 ] && return 0
  done
}
attempt=0
until play; do
  attempt=$((attempt + 1))
  [ "$attempt" -lt 60 ] || { echo "aucune partie sans bombe en 60 essais" >&2; exit 1; }
done
xdotool mousemove 1200 1000
sleep 0.3
xwd -silent -id "$win" | convert xwd:- -strip -define png:compression-level=9 png:"$out"
echo "$out"
' screenshot "$root" "$build/app/vorandel" "$out"
