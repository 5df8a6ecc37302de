#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Removes what `cmake --install` put in place, as listed in the build tree's
# install_manifest.txt. The players' scores, in their own data folders, stay.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
manifest="${1:-${VORANDEL_BUILD_DIR:-$root/build}/install_manifest.txt}"
[ -f "$manifest" ] || { echo "Aucune installation connue : $manifest manque" >&2; exit 1; }
while IFS= read -r file; do
  [ -n "$file" ] && rm -f -- "$file"
done <"$manifest"
# Folders of our own left empty.
while IFS= read -r file; do
  dir="$(dirname "$file")"
  case "$dir" in
    */vorandel|*/vorandel/*) rmdir -p --ignore-fail-on-non-empty "$dir" 2>/dev/null || true ;;
  esac
done <"$manifest"
