#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The game as a screen reader sees it: under the X server of run-under-xvfb.sh,
# a private session bus with the accessibility bus on it, the built game in a
# fresh folder with its tiles, and a client that reads it over AT-SPI alone
# (atspi-client.py). Run by CTest as: run-under-xvfb.sh atspi-test.sh GAME SOURCE_DIR
set -euo pipefail
game="$(realpath "$1")"
source_dir="$(realpath "$2")"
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

cp -r "$source_dir/Images" "$tmp/"
cd "$tmp"
QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$game" &
game_pid=$!
/usr/bin/python3 "$source_dir/tests/e2e/atspi-client.py"
