#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command under a private X server of 1280 x 1024: starts Xvfb on a
# free display, exports DISPLAY, runs the command and stops the server again.
#   run-under-xvfb.sh [--openbox] COMMAND...
# With --openbox the window manager runs on the display first, framing the
# windows as on a desktop; VORANDEL_WM then names it for the command.
set -u
wm=""
if [ "${1:-}" = "--openbox" ]; then
  wm=openbox
  shift
fi
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "Xvfb manque : lancez tools/deps.sh" >&2
  exit 1
fi
if [ -n "$wm" ] && ! command -v "$wm" >/dev/null 2>&1; then
  echo "$wm manque : lancez tools/deps.sh" >&2
  exit 1
fi
fifo="$(mktemp -u)"
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
read -r -t 20 display <"$fifo" || { echo "Xvfb n'a pas démarré" >&2; kill "$xvfb" 2>/dev/null; rm -f "$fifo"; exit 1; }
rm -f "$fifo"
export DISPLAY=":$display"
manager=""
if [ -n "$wm" ]; then
  "$wm" >/dev/null 2>&1 &
  manager=$!
  # Ready once it names itself on the root window.
  for _ in $(seq 1 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.05
  done
  if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then
    echo "$wm n'a pas démarré" >&2
    kill "$manager" "$xvfb" 2>/dev/null
    exit 1
  fi
  export VORANDEL_WM="$wm"
fi
"$@"
status=$?
[ -n "$manager" ] && kill "$manager" 2>/dev/null && wait "$manager" 2>/dev/null
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
exit $status
