#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command under a private headless Wayland compositor (sway with the
# headless backend, one 1280 x 1024 output, every window floating as on most
# desktops), each run in a runtime folder of its own; as root, the
# compositor and the command run as another user (compositors.sh).
set -u
. "$(dirname "${BASH_SOURCE[0]}")/compositors.sh"
need_tools sway swaymsg wtype grim
set_up_user
make_runtime
cat >"$runtime/sway.conf" <<'CONF'
output HEADLESS-1 resolution 1280x1024 position 0 0
for_window [app_id=".*"] floating enable
seat * fallback true
# A dialog that stands on a full-screen window takes that window out of full
# screen, which shows the tests who the dialog's parent is.
popup_during_fullscreen leave_fullscreen
CONF
stage_command "$@"

set_env_for_user
WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  "${as_user[@]}" "${env_for_user[@]}" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  sway -c "$runtime/sway.conf" >"$runtime/sway.log" 2>&1 &
compositor_pid=$!

socket=
for _ in $(seq 1 200); do
  socket="$(cd "$runtime" && ls wayland-* 2>/dev/null | grep -v '\.lock$' | head -1)"
  ipc="$(ls "$runtime"/sway-ipc.*.sock 2>/dev/null | head -1)"
  [ -n "$socket" ] && [ -n "$ipc" ] && break
  sleep 0.05
done
if [ -z "$socket" ] || [ -z "$ipc" ]; then
  echo "sway n'a pas démarré :" >&2
  cat "$runtime/sway.log" >&2
  exit 1
fi

set_pass
"${as_user[@]}" "${env_for_user[@]}" "${pass[@]}" WAYLAND_DISPLAY="$socket" SWAYSOCK="$ipc" "${command[@]}"
status=$?
return_shots
exit $status
