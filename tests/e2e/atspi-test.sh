#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The game as a screen reader sees it: under the X server of run-under-xvfb.sh,
# a private session bus with the accessibility bus on it, the built game in a
# fresh folder with its tiles, and a client that reads it over AT-SPI alone
# (atspi-client.py). Run by CTest as: run-under-xvfb.sh atspi-test.sh GAME SOURCE_DIR
set -euo pipefail
game="$(realpath "$1")"
source_dir="$(realpath "$2")"
. "$(dirname "${BASH_SOURCE[0]}")/atspi-session.sh"
atspi_private_bus "$@"
atspi_game_folder "$source_dir"
atspi_start_game QT_QPA_PLATFORM=xcb "$game"
/usr/bin/python3 "$source_dir/tests/e2e/atspi-client.py"
