#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the game with no display at all: it must say so in French and end
# with status 1, not abort with a core dump.
set -u
game="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
out="$(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= "$game" 2>&1 >/dev/null)"
status=$?
[ "$status" -eq 1 ] || { echo "ÉCHEC : code de sortie $status au lieu de 1 ; $out" >&2; exit 1; }
case "$out" in
  "Vorandel ne peut pas démarrer : aucun affichage n'est disponible"*) ;;
  *) echo "ÉCHEC : message sans affichage : $out" >&2; exit 1 ;;
esac
echo "sans affichage : bon"
