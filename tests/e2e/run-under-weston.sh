#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command under a private headless weston (one 1280 x 1024 output, no
# panel, no decorations of its own: the toolkit draws the title bars), with
# the compositor's debug interface on, through which the tests read the
# scene (weston-debug scene-graph) and take screenshots
# (weston-screenshooter). The headless output has no input devices.
# Each run has a runtime folder of its own; as root, the compositor and the
# command run as another user (compositors.sh).
set -u
. "$(dirname "${BASH_SOURCE[0]}")/compositors.sh"
need_tools weston weston-debug weston-screenshooter
set_up_user
make_runtime
write_weston_ini "$runtime/weston.ini"
stage_command "$@"

set_env_for_user
"${as_user[@]}" "${env_for_user[@]}" \
  weston --backend=headless-backend.so --width=1280 --height=1024 --use-pixman --debug \
         --idle-time=0 --socket=wayland-vorandel --config="$runtime/weston.ini" >"$runtime/weston.log" 2>&1 &
compositor_pid=$!
wait_for_weston "$runtime" wayland-vorandel "$runtime/weston.log" "${as_user[@]}" "${env_for_user[@]}" || exit 1

set_pass
"${as_user[@]}" "${env_for_user[@]}" "${pass[@]}" WAYLAND_DISPLAY=wayland-vorandel QT_QPA_PLATFORM=wayland "${command[@]}"
status=$?
return_shots
exit $status
