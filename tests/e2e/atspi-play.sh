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
. "$(dirname "${BASH_SOURCE[0]}")/atspi-session.sh"
atspi_private_bus "$@"
atspi_game_folder "$VORANDEL_SOURCE_DIR"
atspi_start_game "$game"
/usr/bin/python3 "$client" "$mode" "$tmp/Vorandel.mdb"
