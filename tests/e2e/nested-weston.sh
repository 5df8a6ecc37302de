#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command with a weston of its own, in a window of the compositor it
# runs under (run-under-sway.sh): weston's seat is that compositor's, so the
# keys typed there with wtype reach weston's focused window, which a weston
# on its headless backend, with no seat at all, cannot have. Its debug
# interface is on (the scene and screenshots for the tests); its socket is
# given to the command in VORANDEL_WESTON_DISPLAY.
# Run by CTest as: run-under-sway.sh nested-weston.sh COMMAND...
set -u
. "$(dirname "${BASH_SOURCE[0]}")/compositors.sh"
need_tools weston
socket=wayland-weston
log="$XDG_RUNTIME_DIR/weston.log"
write_weston_ini "$XDG_RUNTIME_DIR/weston.ini"
weston --backend=wayland-backend.so --width=1200 --height=960 --use-pixman --debug --idle-time=0 \
       --socket="$socket" --config="$XDG_RUNTIME_DIR/weston.ini" >"$log" 2>&1 &
weston_pid=$!
trap 'kill "$weston_pid" 2>/dev/null; wait "$weston_pid" 2>/dev/null' EXIT
wait_for_weston "$XDG_RUNTIME_DIR" "$socket" "$log" || exit 1
VORANDEL_WESTON_DISPLAY="$socket" "$@"
