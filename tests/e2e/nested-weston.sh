#!/usr/bin/env bash
# Runs a command with a weston of its own, in a window of the compositor it
# runs under (run-under-sway.sh): weston's seat is that compositor's, so the
# keys typed there with wtype reach weston's focused window, which a weston
# on its headless backend, with no seat at all, cannot have. Its debug
# interface is on (the scene and screenshots for the tests); its socket is
# given to the command in VORANDEL_WESTON_DISPLAY.
# Run by CTest as: run-under-sway.sh nested-weston.sh COMMAND...
set -u
command -v weston >/dev/null 2>&1 || { echo "weston manque : lancez tools/deps.sh" >&2; exit 1; }
socket=wayland-weston
log="$XDG_RUNTIME_DIR/weston.log"
cat >"$XDG_RUNTIME_DIR/weston.ini" <<'CONF'
[core]
idle-time=0
[shell]
panel-position=none
background-color=0xff204060
CONF
weston --backend=wayland-backend.so --width=1200 --height=960 --use-pixman --debug --idle-time=0 \
       --socket="$socket" --config="$XDG_RUNTIME_DIR/weston.ini" >"$log" 2>&1 &
weston_pid=$!
trap 'kill "$weston_pid" 2>/dev/null; wait "$weston_pid" 2>/dev/null' EXIT

# Up once its shell has drawn the background.
up=
for _ in $(seq 1 200); do
  if [ -S "$XDG_RUNTIME_DIR/$socket" ] \
     && WAYLAND_DISPLAY="$socket" timeout 2 weston-debug scene-graph 2>/dev/null | grep -q "background for output"; then
    up=1
    break
  fi
  sleep 0.05
done
if [ -z "$up" ]; then
  echo "weston n'a pas démarré :" >&2
  cat "$log" >&2
  exit 1
fi
VORANDEL_WESTON_DISPLAY="$socket" "$@"
