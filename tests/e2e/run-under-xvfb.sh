#!/usr/bin/env bash
# Runs a command under a private X server: starts Xvfb on a free display,
# exports DISPLAY, runs the command and stops the server again.
set -u
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "Xvfb manque : lancez tools/deps.sh" >&2
  exit 1
fi
fifo="$(mktemp -u)"
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
read -r -t 20 display <"$fifo" || { echo "Xvfb n'a pas démarré" >&2; kill "$xvfb" 2>/dev/null; rm -f "$fifo"; exit 1; }
rm -f "$fifo"
export DISPLAY=":$display"
"$@"
status=$?
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
exit $status
