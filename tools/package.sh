#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian source package (vorandel_<version>.dsc and .tar.xz) and
# the binary package vorandel_<version>_<arch>.deb with debhelper, from a
# copy of the source tree (the files git knows, or the whole tree outside a
# git checkout), so the checkout stays as it is.
#   tools/package.sh [OUTPUT-FOLDER]      (default: build-deb/)
# It installs what debian/control's Build-Depends names and is missing, with
# apt-get build-dep (through sudo when not run as root). The build runs as
# many jobs as DEB_BUILD_OPTIONS' parallel=N says, as many as the machine
# has cores when it says nothing. VORANDEL_SCREENSHOT_URL, when set, is the
# web address of app/screenshot.png named in the AppStream file.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$(realpath -m "${1:-$root/build-deb}")"

# What the build needs: Build-Depends, and what runs dpkg-buildpackage.
unmet="dpkg-dev"
if command -v dpkg-checkbuilddeps >/dev/null 2>&1; then
  unmet="$(cd "$root" && dpkg-checkbuilddeps 2>&1 | sed -n 's/.*Unmet build dependencies: //p')" || true
fi
if [ -n "$unmet" ]; then
  sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      sudo=(sudo)
    else
      echo "Il manque des paquets pour construire le paquet Debian : $unmet." >&2
      echo "Ni root ni sudo ne sont là pour les installer. En root, lancez :" >&2
      echo "  apt-get build-dep $root" >&2
      echo "puis relancez tools/package.sh." >&2
      exit 1
    fi
  fi
  echo "Installation de ce que la construction du paquet demande (Build-Depends de debian/control) : $unmet"
  "${sudo[@]}" apt-get update -qq
  (cd "$root" && DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get build-dep -y -qq ./) || {
    echo "apt-get build-dep n'a pas pu installer ce que demande debian/control." >&2
    exit 1
  }
fi

# The version is the one of debian/changelog, which the project reads too.
version="$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)"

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

# Without parallel=N, every core; with it, N jobs.
options="${DEB_BUILD_OPTIONS:-}"
case " $options " in
  *" parallel="*) ;;
  *) options="${options:+$options }parallel=$(nproc)" ;;
esac

arch="$(dpkg-architecture -q DEB_HOST_ARCH)"
rm -f "$out/"vorandel*_"$version"[_.]*
(cd "$src" && DEB_BUILD_OPTIONS="$options" VORANDEL_SCREENSHOT_URL="${VORANDEL_SCREENSHOT_URL:-}" \
   dpkg-buildpackage -us -uc >"$out/build.log" 2>&1) || {
  tail -40 "$out/build.log" >&2
  echo "La construction du paquet a échoué ; journal complet : $out/build.log" >&2
  exit 1
}
# dpkg-buildpackage leaves its results beside the source folder.
for f in "$out/src/"vorandel*_"$version"[_.]*; do
  [ -f "$f" ] && mv "$f" "$out/"
done
rm -rf "$out/src"
for f in "vorandel_$version.dsc" "vorandel_${version}_$arch.changes" "vorandel_${version}_$arch.deb"; do
  [ -f "$out/$f" ] || { echo "dpkg-buildpackage n'a pas produit $f" >&2; exit 1; }
done
echo "$out/vorandel_${version}_$arch.deb"
