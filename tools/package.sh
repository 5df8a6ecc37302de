#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package vorandel_<version>_<arch>.deb with debhelper, from a
# copy of the source tree (the files git knows, or the whole tree outside a
# git checkout), so the checkout stays as it is.
#   tools/package.sh [OUTPUT-FOLDER]      (default: build-deb/)
# VORANDEL_SCREENSHOT_URL, when set, is the web address of app/screenshot.png
# named in the AppStream file.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$(realpath -m "${1:-$root/build-deb}")"
"$root/tools/deps.sh"

version="$(sed -n 's/^project(Vorandel VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
changelog="$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)"
if [ "$version" != "$changelog" ]; then
  echo "La version du projet ($version) et celle de debian/changelog ($changelog) diffèrent." >&2
  exit 1
fi

src="$out/src/vorandel-$version"
rm -rf "$out/src"
mkdir -p "$src"
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  # Tracked files and new ones not ignored, as they are in the working tree.
  (cd "$root" && git ls-files -z --cached --others --exclude-standard \
     | while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done \
     | tar --null -T - -cf - | tar -C "$src" -xf -)
else
  tar -C "$root" --exclude='./build*' -cf - . | tar -C "$src" -xf -
fi

arch="$(dpkg-architecture -q DEB_HOST_ARCH)"
rm -f "$out/"vorandel*_"$version"_*.*deb "$out/"vorandel_"$version"_*.{buildinfo,changes}
(cd "$src" && VORANDEL_SCREENSHOT_URL="${VORANDEL_SCREENSHOT_URL:-}" \
   dpkg-buildpackage -b -us -uc -j"$(nproc)" >"$out/build.log" 2>&1) || {
  tail -40 "$out/build.log" >&2
  echo "La construction du paquet a échoué ; journal complet : $out/build.log" >&2
  exit 1
}
# dpkg-buildpackage leaves its results beside the source folder.
mv "$out/src/"*.deb "$out/src/"*.ddeb "$out/src/"*.buildinfo "$out/src/"*.changes "$out/" 2>/dev/null || true
rm -rf "$out/src"
[ -f "$out/vorandel_${version}_$arch.deb" ] || { echo "dpkg-buildpackage n'a pas produit vorandel_${version}_$arch.deb" >&2; exit 1; }
echo "$out/vorandel_${version}_$arch.deb"
