#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages the game needs to build, run and be tested,
# only those that are missing. Uses sudo when not run as root.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-private-dev libqt6sql6-sqlite qt6-translations-l10n qt6-qpa-plugins qt6-wayland
  libgl-dev
  # the bell on Wayland: the desktop's sound theme through libcanberra
  libcanberra-dev libcanberra0 libcanberra-pulse sound-theme-freedesktop
  # tests: an X server and what drives it
  xvfb xauth xdotool x11-utils x11-apps
  # benchmark: the click sent through XTest, the pixels watched through DAMAGE
  libxtst-dev libxdamage-dev
  # tests: a window manager that frames the windows, for their places and sizes
  openbox
  # tests: the accessibility bus and a client that reads the game over it
  at-spi2-core dbus-daemon dbus-bin python3-gi gir1.2-atspi-2.0
  # tests: Wayland compositors, keys, screenshots, and what builds the pointer
  # device of the headless one; a sound server; the SVG renderer of desktops
  sway wtype grim weston xwayland libwayland-dev libwayland-bin
  pulseaudio pulseaudio-utils
  librsvg2-bin
  # tests: pictures of the windows turned into PNG files
  imagemagick
  # tests: the score file's system calls watched from outside
  strace
  # the score table on a PostgreSQL server: Qt's driver; tests: a server of
  # their own and the certificate of its TLS check; the benchmark's bare INSERT
  # through libpq
  libqt6sql6-psql postgresql libpq-dev openssl
  # packaging: the Debian tools, and what the package check uses (the
  # catalogue builder of software centres, the runner of Debian's test of
  # the installed package)
  debhelper lintian desktop-file-utils appstream appstream-compose man-db sqlite3
  autopkgtest
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
echo "Installation des paquets manquants : ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
