# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# What the scripts that show the game to an AT-SPI client share
# (atspi-test.sh, atspi-play.sh); sourced, not run: a private session bus
# with the accessibility bus on it, a fresh folder with the game's tiles, and
# the game started there with its accessibility on.

# Runs the script again on a bus of its own, gone with the test, whatever the
# machine runs; called with the script's arguments before anything else.
atspi_private_bus() {
  if [ -z "${VORANDEL_ATSPI_SESSION:-}" ]; then
    VORANDEL_ATSPI_SESSION=1 exec dbus-run-session -- "$0" "$@"
  fi
}

# Starts the accessibility bus, then makes the folder $tmp (removed at exit,
# with the game stopped) holding the tiles of the source folder given, and
# goes into it.
atspi_game_folder() {
  local source_dir="$1"
  tmp="$(mktemp -d)"
  trap 'if [ -n "${game_pid:-}" ]; then kill "$game_pid" 2>/dev/null || true; fi; rm -rf "$tmp"' EXIT

  # Asking for the accessibility bus's address starts its launcher (the
  # session bus activates it), as a desktop does at log-in.
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null \
    || { echo "ÉCHEC : le bus d'accessibilité ne démarre pas (at-spi2-core)" >&2; exit 1; }

  cp -r "$source_dir/Images" "$tmp/"
  cd "$tmp" || exit 1
}

# Starts the game (the command given, with its environment before it) in the
# background with its accessibility on; its process is game_pid.
atspi_start_game() {
  env QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$@" &
  game_pid=$!
}
