#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds the game and starts it. The game reads its
# tiles from Images/ and keeps its scores in Vorandel.mdb, both in its working
# directory: that is the per-user data folder, outside the source tree. It
# copies only the tiles that the folder lacks: a tile there already (the
# player's own, or a link) is left as it is. (The installed launcher also
# replaces the tiles it copied when a new version ships new ones; here the
# tiles are the source tree's, which change with every edit.)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/tools/deps.sh"
"$root/tools/build.sh"
case "${XDG_DATA_HOME:-}" in
  /*) base="$XDG_DATA_HOME" ;;
  *) base="${HOME:?HOME n\'est pas défini}/.local/share" ;;  # a relative XDG_DATA_HOME is ignored
esac
data="$base/vorandel"
mkdir -p "$data/Images"
for source in "$root"/Images/*.bmp; do
  target="$data/Images/${source##*/}"
  [ -e "$target" ] || [ -L "$target" ] || cp -n -- "$source" "$target"
done
cd "$data"
exec "${VORANDEL_BUILD_DIR:-$root/build}/app/vorandel"
