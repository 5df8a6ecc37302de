#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A game played as a blind player plays it, to a recorded score: the built
# game in a fresh folder with its tiles (from $VORANDEL_SOURCE_DIR), on a
# private session bus with the accessibility bus on it, and a client that
# knows the game only through AT-SPI (atspi-play.py). Run by CTest under
# run-under-xvfb.sh or run-under-sway.sh as:
#   atspi-play.sh MODE GAME CLIENT
# MODE "clicks" plays by clicks at the places AT-SPI gives (X11), "actions"
# by the cells' own actions (Wayland, where no click can be sent).
set -euo pipefail
mode="$1"
game="$(realpath "$2")"
client="$(realpath "$3")"
if [ -z "${VORANDEL_ATSPI_SESSION:-}" ]; then
  # A bus of our own, gone with the test, whatever the machine runs.
  VORANDEL_ATSPI_SESSION=1 exec dbus-run-session -- "$0" "$@"
fi

tmp="$(mktemp -d)"
trap 'if [ -n "${game_pid:-}" ]; then kill "$game_pid" 2>/dev/null || true; fi; rm -rf "$tmp"' EXIT

# Asking for the accessibility bus's address starts its launcher (the
# session bus activates it), as a desktop does at log-in.
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null \
  || { echo "ÉCHEC : le bus d'accessibilité ne démarre pas (at-spi2-core)" >&2; exit 1; }

cp -r "$VORANDEL_SOURCE_DIR/Images" "$tmp/"
cd "$tmp"
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$game" &
game_pid=$!
/usr/bin/python3 "$client" "$mode" "$tmp/Vorandel.mdb"
