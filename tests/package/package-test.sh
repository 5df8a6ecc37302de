#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package with tools/package.sh and checks it: its files,
# dependencies and metadata, lintian's report; then installs it, starts the
# installed launcher from an unrelated folder under the X server of
# run-under-xvfb.sh, records a score, removes and purges the package and
# checks that the score file is still there, untouched.
#
# Where the package goes: as root, onto this machine with apt-get (CI runs on
# a throwaway machine), which also checks that every dependency resolves.
# Otherwise, or when a vorandel package is already installed here, into a
# throwaway root with dpkg --root; apt-get then only simulates the install to
# check the dependencies. The output says which one was done.
#   package-test.sh OUTPUT-FOLDER SOURCE-FOLDER
set -euo pipefail
out="$1"
source_dir="$2"
source "$source_dir/tests/e2e/xgame.sh"
mkdir -p "$out"
tmp="$(mktemp -d)"
pid=
installed=
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
  if [ "$installed" = system ]; then
    dpkg --purge vorandel >/dev/null 2>&1 || true
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
  echo "ÉCHEC : $*" >&2
  xwd -root -silent >"$out/package-failure.xwd" 2>/dev/null || true
  exit 1
}

# The package builds.
deb="$("$source_dir/tools/package.sh" "$out/deb" | tail -1)"
[ -f "$deb" ] || fail "tools/package.sh n'a pas produit de paquet"
case "$(basename "$deb")" in
  vorandel_*_"$(dpkg-architecture -q DEB_HOST_ARCH)".deb) ;;
  *) fail "nom de paquet inattendu : $(basename "$deb")" ;;
esac
echo "paquet : $deb"

# Its files: the game's layout, and nothing outside /usr.
dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|; s|/$||' | sed '/^$/d' >"$tmp/files"
expected=(
  /usr/games/vorandel
  /usr/libexec/vorandel/vorandel
  /usr/share/games/vorandel/screenshot.png
  /usr/share/applications/vorandel.desktop
  /usr/share/icons/hicolor/scalable/apps/vorandel.svg
  /usr/share/metainfo/vorandel.game.vorandel.metainfo.xml
  /usr/share/man/man6/vorandel.6.gz
  /usr/share/doc/vorandel/copyright
  /usr/share/doc/vorandel/changelog.gz
)
for t in img_0 img_1 img_2 img_3 img_4 img_5 img_6 img_7 img_8 img_bomb icon; do
  expected+=("/usr/share/games/vorandel/Images/$t.bmp")
done
for size in 16 22 24 32 48 64 128 256; do expected+=("/usr/share/icons/hicolor/${size}x$size/apps/vorandel.png"); done
for f in "${expected[@]}"; do
  grep -qxF "$f" "$tmp/files" || fail "$f manque dans le paquet"
done
outside="$(grep -v '^/usr\(/\|$\)' "$tmp/files" || true)"
[ -z "$outside" ] || fail "fichiers hors de /usr : $outside"
# The data folder holds the tiles and the screenshot, and nothing else.
extra="$(grep '^/usr/share/games/vorandel/' "$tmp/files" | grep -vxF -f <(printf '%s\n' "${expected[@]}") \
  | grep -vx '/usr/share/games/vorandel/Images' || true)"
[ -z "$extra" ] || fail "dans /usr/share/games/vorandel, en trop : $extra"

# Its dependencies: the libraries the program links, found by dpkg-shlibdeps
# (libqt6gui6 brings the xcb platform plugin), and what Qt and the program
# load at run time (libcanberra0 for the sound theme's bell).
dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/^ *//; s/[ (].*//' >"$tmp/depends"
for p in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6sql6 libcanberra0 \
         libqt6sql6-sqlite qt6-translations-l10n qt6-wayland; do
  grep -qxF "$p" "$tmp/depends" || fail "le paquet ne dépend pas de $p ($(dpkg-deb -f "$deb" Depends))"
done
# What the bell needs to be heard on Wayland: libcanberra's way to the sound
# server, and the sound theme whose "bell" it plays.
dpkg-deb -f "$deb" Recommends | tr ',' '\n' | sed 's/^ *//; s/[ (].*//' >"$tmp/recommends"
for p in libcanberra-pulse sound-theme-freedesktop; do
  grep -qxF "$p" "$tmp/recommends" || fail "le paquet ne recommande pas $p ($(dpkg-deb -f "$deb" Recommends))"
done

# Nothing from the build tree: no run path, no path of the build folder.
mkdir "$tmp/x"
dpkg-deb -x "$deb" "$tmp/x"
if readelf -d "$tmp/x/usr/libexec/vorandel/vorandel" | grep -q 'R\(UN\)\?PATH'; then
  fail "le programme garde un chemin de recherche de bibliothèques"
fi
if grep -rlF "$out/deb/src" "$tmp/x" >"$tmp/leaks"; then
  fail "chemins du dossier de construction dans : $(cat "$tmp/leaks")"
fi
[ "$(head -c 8 "$tmp/x/usr/share/games/vorandel/screenshot.png" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] \
  || fail "la capture d'écran n'est pas une image PNG"

# Its metadata, as desktops and software centres read it.
desktop-file-validate "$tmp/x/usr/share/applications/vorandel.desktop" || fail "desktop-file-validate refuse l'entrée de bureau"
metainfo="$tmp/x/usr/share/metainfo/vorandel.game.vorandel.metainfo.xml"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli refuse le fichier AppStream"
launchable="$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$metainfo")"
[ -f "$tmp/x/usr/share/applications/$launchable" ] || fail "le fichier AppStream lance $launchable, absent du paquet"
# With the web address of the screenshot, as a repository would build it.
mkdir "$tmp/shot"
cmake -DTEMPLATE="$source_dir/app/vorandel.game.vorandel.metainfo.xml.in" \
      -DOUTPUT="$tmp/shot/vorandel.game.vorandel.metainfo.xml" \
      -DVORANDEL_SCREENSHOT_URL=https://example.org/vorandel/screenshot.png \
      -P "$source_dir/app/metainfo.cmake"
grep -q '<image>https://example.org/vorandel/screenshot.png</image>' "$tmp/shot/vorandel.game.vorandel.metainfo.xml" \
  || fail "l'adresse de la capture n'est pas dans le fichier AppStream"
appstreamcli validate --no-net "$tmp/shot/vorandel.game.vorandel.metainfo.xml" \
  || fail "appstreamcli refuse le fichier AppStream avec sa capture"
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$tmp/x/usr/share/man/man6/vorandel.6.gz" \
  2>"$tmp/man.err" >/dev/null || fail "man ne lit pas la page de manuel : $(cat "$tmp/man.err")"
[ ! -s "$tmp/man.err" ] || fail "la page de manuel a des erreurs : $(cat "$tmp/man.err")"

# Lintian: no error; each warning or informational note left is explained in
# the README.
lintian_rc=0
lintian -I --tag-display-limit 0 "$deb" >"$tmp/lintian" 2>"$tmp/lintian.err" || lintian_rc=$?
cat "$tmp/lintian"
[ "$lintian_rc" -le 1 ] || fail "lintian ne s'exécute pas : $(cat "$tmp/lintian.err")"
! grep -q '^E:' "$tmp/lintian" || fail "lintian signale des erreurs"
for tag in $(sed -n 's/^[WI]: [^:]*: \([^ ]*\).*/\1/p' "$tmp/lintian" | sort -u); do
  grep -qF "\`$tag\`" "$source_dir/README.md" || fail "la remarque de lintian $tag n'est pas expliquée dans le README"
done

# Installing it.
status() { dpkg-query -W -f='${db:Status-Status}' vorandel 2>/dev/null || echo not-installed; }
if [ "$(id -u)" -eq 0 ]; then
  exec 8>/tmp/vorandel-package-test.lock
  flock 8   # one install at a time on this machine
fi
if [ "$(id -u)" -eq 0 ] && [ "$(status)" = not-installed ]; then
  installed=system
  echo "installation : sur cette machine, avec apt-get (en root)"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    -o DPkg::Lock::Timeout=600 "$deb" >"$tmp/apt.log" 2>&1 || { cat "$tmp/apt.log"; fail "apt-get n'installe pas le paquet"; }
  root=
else
  if [ "$(id -u)" -eq 0 ]; then
    echo "installation : dans une racine jetable avec dpkg --root (un paquet vorandel est déjà installé ici)"
  else
    echo "installation : dans une racine jetable avec dpkg --root (pas en root) ; dépendances vérifiées par apt-get -s"
  fi
  apt-get install -s "$deb" >"$tmp/apt.log" 2>&1 || { cat "$tmp/apt.log"; fail "les dépendances du paquet ne se résolvent pas"; }
  root="$tmp/root"
  mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
  touch "$root/var/lib/dpkg/status"
  dpkg() { command dpkg --force-not-root --force-depends --root="$root" --log=/dev/null "$@"; }
  dpkg -i "$deb" >"$tmp/dpkg.log" 2>&1 || { cat "$tmp/dpkg.log"; fail "dpkg n'installe pas le paquet dans $root"; }
  installed=root
fi
launcher="$root/usr/games/vorandel"
[ -x "$launcher" ] || fail "$launcher n'est pas installé"

# Played from an unrelated folder, by a user with no data folder yet.
home="$tmp/home"
mkdir -p "$home" "$tmp/elsewhere"
cd "$tmp/elsewhere"
env -u XDG_DATA_HOME HOME="$home" QT_QPA_PLATFORM=xcb "$launcher" &
pid=$!
wait_windows Vorandel 1 || fail "la fenêtre n'apparaît pas"
sleep 0.5
# Missing tiles would be reported in a message box titled like the game.
[ "$(windows Vorandel | wc -l)" -eq 1 ] || fail "le jeu signale un problème au démarrage"
win="$(windows Vorandel | head -1)"
# Pictures of the game and of its score table, to look at (as PNG when
# imagemagick is there).
shot() {
  xwd -root -silent >"$out/$1.xwd"
  if command -v convert >/dev/null; then convert xwd:"$out/$1.xwd" "$out/$1.png"; fi
}
shot installed-game
record_score "$win" "Paquet" || fail "pas de score enregistré"
sleep 0.3
shot installed-scores
close_viewer
scores="$home/.local/share/vorandel/Vorandel.mdb"
[ -f "$scores" ] || fail "pas de fichier des scores dans le dossier de données"
[ ! -e "$tmp/elsewhere/Vorandel.mdb" ] || fail "fichier des scores créé dans le dossier de lancement"
row="$(sqlite3 -readonly "$scores" 'SELECT Nom, Score > 0 FROM Scores')"
[ "$row" = "Paquet|1" ] || fail "le tableau des scores contient « $row »"
quit_game "$win" || fail "Ctrl+Q ne demande rien"
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "le jeu ne s'est pas arrêté"
wait "$pid" || fail "le jeu s'est arrêté en erreur"
pid=
before="$(sha256sum <"$scores")"

# Removed, then purged: the program goes, the player's scores stay.
dpkg -r vorandel >"$tmp/dpkg.log" 2>&1 || { cat "$tmp/dpkg.log"; fail "dpkg -r échoue"; }
[ ! -e "$launcher" ] || fail "la désinstallation laisse le lanceur"
[ ! -e "$root/usr/libexec/vorandel/vorandel" ] || fail "la désinstallation laisse le programme"
[ "$(sha256sum <"$scores")" = "$before" ] || fail "la désinstallation a touché aux scores"
dpkg -P vorandel >"$tmp/dpkg.log" 2>&1 || { cat "$tmp/dpkg.log"; fail "dpkg -P échoue"; }
[ ! -e "$root/usr/share/games/vorandel" ] || fail "la purge laisse /usr/share/games/vorandel"
[ "$(sha256sum <"$scores")" = "$before" ] || fail "la purge a touché aux scores"
[ -d "$home/.local/share/vorandel/Images" ] || fail "la purge a touché au dossier de données"
installed=
echo "paquet : construit, vérifié, installé, joué, désinstallé et purgé ; les scores restent"
