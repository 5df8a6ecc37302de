#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it. The game reads its
# tiles from Images/ and keeps its scores in Vorandel.mdb, both in its working
# directory: that is the per-user data folder, outside the source tree.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/tools/deps.sh"
"$root/tools/build.sh"
data="${XDG_DATA_HOME:-$HOME/.local/share}/vorandel"
mkdir -p "$data/Images"
cp -f "$root"/Images/*.bmp "$data/Images/"
cd "$data"
exec "${VORANDEL_BUILD_DIR:-$root/build}/app/vorandel"
