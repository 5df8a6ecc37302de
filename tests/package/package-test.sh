#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian source and binary packages with tools/package.sh and
# checks them: the files, dependencies and metadata, lintian's report on the
# source and binary packages, appstreamcli's; then installs the package,
# starts the installed launcher from an unrelated folder under the X server of
# run-under-xvfb.sh, checks that every library it maps, on X11 and on Wayland,
# comes from a package that its Depends (and qt6-wayland) bring, records a score, removes and purges the package and
# checks that the score file is still there, untouched; last, Debian's own
# test of the installed package (debian/tests) runs with autopkgtest.
#
# Where the package goes: as root, onto this machine with apt-get (CI runs on
# a throwaway machine), which also checks that every dependency resolves.
# Otherwise, or when a vorandel package is already installed here, into a
# throwaway root with dpkg --root; apt-get then only simulates the install to
# check the dependencies, and autopkgtest, which installs onto the machine,
# does not run. The output says which one was done.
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
debs="$(dirname "$deb")"
version="$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)"
release_date="$(date -u -d "$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Date)" +%F)"
dsc="$debs/vorandel_$version.dsc"
changes="$debs/vorandel_${version}_$(dpkg-architecture -q DEB_HOST_ARCH).changes"
[ -f "$dsc" ] || fail "tools/package.sh n'a pas produit de paquet source"
[ -f "$changes" ] || fail "tools/package.sh n'a pas produit de fichier .changes"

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
  /usr/share/man/fr/man6/vorandel.6.gz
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
# (libqt6gui6 brings the xcb platform plugin), and what Qt loads at run time
# on X11 (the SQLite driver, the toolkit's French texts, the cursor library
# of the xcb plugin). What the game does without is recommended: the Wayland
# plugin (Qt then goes through Xwayland), and the sound theme's bell on
# Wayland, libcanberra opened at the first bell, its way to the sound server
# and the theme.
fields() { dpkg-deb -f "$deb" "$1" | tr ',' '\n' | sed 's/^ *//; s/[ (].*//'; }
fields Depends >"$tmp/depends"
for p in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6sql6 \
         libqt6sql6-sqlite qt6-translations-l10n libxcursor1; do
  grep -qxF "$p" "$tmp/depends" || fail "le paquet ne dépend pas de $p ($(dpkg-deb -f "$deb" Depends))"
done
fields Recommends >"$tmp/recommends"
for p in qt6-wayland libcanberra0 libcanberra-pulse sound-theme-freedesktop libqt6sql6-psql; do
  grep -qxF "$p" "$tmp/recommends" || fail "le paquet ne recommande pas $p ($(dpkg-deb -f "$deb" Recommends))"
  ! grep -qxF "$p" "$tmp/depends" || fail "le paquet dépend de $p, que le jeu ne demande pas pour démarrer"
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

# Its metadata, as desktops and software centres read it. Each note that
# appstreamcli or lintian leaves is one the README explains: its tag is
# written there between backticks.
explained() { grep -qF "\`$1\`" "$source_dir/README.md"; }
desktop="$tmp/x/usr/share/applications/vorandel.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate refuse l'entrée de bureau"
# The untranslated texts in English (the C locale), the French ones as [fr].
for key in Name GenericName Comment Keywords; do
  grep -q "^$key=" "$desktop" || fail "l'entrée de bureau n'a pas de $key"
  grep -q "^$key\[fr\]=" "$desktop" || fail "l'entrée de bureau n'a pas de $key[fr]"
done
grep -qx 'Comment=Find the bombs hidden under the cells without setting them off' "$desktop" \
  || fail "le commentaire de l'entrée de bureau n'est pas l'anglais attendu : $(grep '^Comment=' "$desktop")"
# Qt tells the desktop that the start is over when its first window shows.
grep -qx 'StartupNotify=true' "$desktop" || fail "l'entrée de bureau ne dit pas StartupNotify=true"

metainfo="$tmp/x/usr/share/metainfo/vorandel.game.vorandel.metainfo.xml"
appstreamcli validate --pedantic --no-net --no-color "$metainfo" >"$tmp/appstream" 2>&1 \
  || { cat "$tmp/appstream"; fail "appstreamcli refuse le fichier AppStream"; }
for tag in $(sed -n 's/^[EWIP]: [^:]*:[^ ]* \([a-z0-9-]*\).*/\1/p' "$tmp/appstream" | sort -u); do
  explained "$tag" || { cat "$tmp/appstream"; fail "la remarque d'appstreamcli $tag n'est pas expliquée dans le README"; }
done
launchable="$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$metainfo")"
[ -f "$tmp/x/usr/share/applications/$launchable" ] || fail "le fichier AppStream lance $launchable, absent du paquet"
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$metainfo" || fail "le fichier AppStream ne donne pas la licence du jeu"
grep -q "<release version=\"$version\" date=\"$release_date\"" "$metainfo" \
  || fail "le fichier AppStream ne donne pas la version $version du $release_date de debian/changelog"
grep -q '<image>https://[^<]*/screenshot\.png</image>' "$metainfo" || fail "le fichier AppStream ne nomme pas la capture par son adresse"
# The same keywords in both, in English and in French.
desktop_words() { sed -n "s/^Keywords$1=//p" "$desktop" | tr ';' '\n' | sed '/^$/d' | sort; }
metainfo_words() {
  if [ -z "$1" ]; then sed -n 's|^ *<keyword>\(.*\)</keyword>|\1|p' "$metainfo"
  else sed -n "s|^ *<keyword xml:lang=\"$1\">\\(.*\\)</keyword>|\\1|p" "$metainfo"; fi | sort
}
[ "$(desktop_words '')" = "$(metainfo_words '')" ] || fail "mots-clés anglais différents : $(desktop_words '' | tr '\n' ' ') / $(metainfo_words '' | tr '\n' ' ')"
[ "$(desktop_words '\[fr\]')" = "$(metainfo_words fr)" ] || fail "mots-clés français différents : $(desktop_words '\[fr\]' | tr '\n' ' ') / $(metainfo_words fr | tr '\n' ' ')"
# What a distribution's catalogue is made from: appstreamcli compose on the
# unpacked package. Without the network the screenshot is named by its
# address as it is; with it, compose fetches it from there.
appstreamcli compose --no-net --no-color --result-root="$tmp/catalogue" --origin=vorandel "$tmp/x" >"$tmp/compose" 2>&1 \
  || { cat "$tmp/compose"; fail "appstreamcli compose échoue sur le paquet"; }
grep -q '^Success!' "$tmp/compose" || { cat "$tmp/compose"; fail "appstreamcli compose ne réussit pas"; }
catalogue="$(find "$tmp/catalogue" -name 'vorandel.xml.gz' | head -1)"
[ -n "$catalogue" ] || fail "appstreamcli compose n'écrit pas de catalogue"
zcat "$catalogue" >"$tmp/catalogue.xml"
grep -q '<id>vorandel.game.vorandel</id>' "$tmp/catalogue.xml" || fail "le catalogue n'a pas le jeu"
grep -q '<icon type="cached"' "$tmp/catalogue.xml" || fail "le catalogue n'a pas l'icône du jeu"
grep -q '<image type="source">https://' "$tmp/catalogue.xml" || fail "le catalogue n'a pas la capture"
# The shipped screenshot: a game on a board wide enough for a software
# centre (at least 620 pixels).
shot="$tmp/x/usr/share/games/vorandel/screenshot.png"
[ "$(head -c 8 "$shot" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] || fail "la capture d'écran n'est pas une image PNG"
shot_width="$(od -An -tu1 -j16 -N4 "$shot" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 }')"
[ "$shot_width" -ge 620 ] || fail "la capture d'écran n'a que $shot_width pixels de large"

# The manual pages, English and French, dated with the release.
for page in man6/vorandel.6.gz fr/man6/vorandel.6.gz; do
  file="$tmp/x/usr/share/man/$page"
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$file" \
    2>"$tmp/man.err" >/dev/null || fail "man ne lit pas $page : $(cat "$tmp/man.err")"
  [ ! -s "$tmp/man.err" ] || fail "la page de manuel $page a des erreurs : $(cat "$tmp/man.err")"
  zcat "$file" | grep -q "^\.TH VORANDEL 6 \"$release_date\" \"Vorandel $version\"" \
    || fail "la page $page n'est pas datée du $release_date de la version $version"
done
zcat "$tmp/x/usr/share/man/man6/vorandel.6.gz" | grep -q '^\.SH NAME' || fail "la page de man6 n'est pas en anglais"
zcat "$tmp/x/usr/share/man/fr/man6/vorandel.6.gz" | grep -q '^\.SH NOM' || fail "la page de fr/man6 n'est pas en français"

# Lintian on the source package, the upload and the binary package, with
# every tag it has: no error; each other tag explained in the README.
lintian_rc=0
lintian --pedantic --info --display-experimental --tag-display-limit 0 "$dsc" "$changes" "$deb" \
  >"$tmp/lintian" 2>"$tmp/lintian.err" || lintian_rc=$?
grep -v '^N:' "$tmp/lintian" || true
[ "$lintian_rc" -le 1 ] || fail "lintian ne s'exécute pas : $(cat "$tmp/lintian.err")"
! grep -q '^E:' "$tmp/lintian" || fail "lintian signale des erreurs"
for tag in $(sed -n 's/^[WIPX]: [^:]*: \([^ ]*\).*/\1/p' "$tmp/lintian" | sort -u); do
  explained "$tag" || fail "la remarque de lintian $tag n'est pas expliquée dans le README"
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
# Every library the game maps on X11 (the launcher has become the game)
# comes from a package that the Depends bring, recommended ones left out.
# closure PACKAGE...: the installed packages that PACKAGE... bring, with
# their dependencies, recommended ones left out.
closure() {
  apt-cache depends --recurse --installed --no-recommends --no-suggests --no-conflicts --no-breaks \
    --no-replaces --no-enhances "$@" 2>/dev/null | grep -v '^ ' | sed 's/:.*//' | sort -u
}
# owner FILE: the package FILE comes from (/lib and /usr/lib are one here).
owner() {
  local path candidate found
  path="$(readlink -f "$1")"
  for candidate in "$path" "${path#/usr}" "$1" "${1#/usr}"; do
    found="$(dpkg -S "$candidate" 2>/dev/null | head -1 | cut -d: -f1)"
    [ -n "$found" ] && { echo "$found"; return; }
  done
}
# all_brought MAPPED CLOSURE WHERE: each library listed in MAPPED comes from
# a package listed in CLOSURE.
all_brought() {
  local library package
  [ -s "$1" ] || fail "$3 : aucune bibliothèque chargée lue"
  while read -r library; do
    package="$(owner "$library")"
    [ -n "$package" ] || fail "$3 : $library n'appartient à aucun paquet"
    grep -qxF "$package" "$2" || fail "$3 : $library ($package) n'est pas amené par les dépendances du paquet"
  done <"$1"
  echo "bibliothèques chargées, $3 : $(wc -l <"$1"), toutes amenées par les dépendances"
}
if [ "$installed" = system ]; then
  closure vorandel >"$tmp/closure"
  grep -o '/[^ ]*\.so[^ ]*$' "/proc/$pid/maps" | sort -u >"$tmp/mapped"
  all_brought "$tmp/mapped" "$tmp/closure" "X11, Depends"
else
  echo "bibliothèques chargées : non vérifiées (le paquet n'est pas installé sur la machine)"
fi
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
# On Wayland, under the headless sway of the end-to-end checks (as another
# user when run as root): every library mapped comes from the Depends or
# from qt6-wayland, which brings the platform plugin.
if [ "$installed" = system ]; then
  [ "$(dpkg-query -W -f='${db:Status-Status}' qt6-wayland 2>/dev/null)" = installed ] \
    || fail "qt6-wayland n'est pas installé : lancez tools/deps.sh"
  cat >"$tmp/wayland-maps.sh" <<'EOF'
#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the installed game on Wayland, prints "fenêtre" once sway shows its
# window, then the libraries it maps, and stops it.
cd "$HOME" 2>/dev/null || cd /tmp
QT_QPA_PLATFORM=wayland /usr/games/vorandel >/dev/null 2>&1 &
pid=$!
for _ in $(seq 1 200); do
  if swaymsg -t get_tree 2>/dev/null | grep -q '"name": "Vorandel"'; then echo fenêtre; break; fi
  sleep 0.05
done
sleep 0.5
grep -o '/[^ ]*\.so[^ ]*$' "/proc/$pid/maps" | sort -u
kill "$pid"
wait "$pid" 2>/dev/null
exit 0
EOF
  chmod 755 "$tmp/wayland-maps.sh"
  "$source_dir/tests/e2e/run-under-sway.sh" "$tmp/wayland-maps.sh" >"$tmp/wayland.out" 2>"$tmp/wayland.err" \
    || fail "le jeu installé ne démarre pas sous sway : $(cat "$tmp/wayland.err")"
  grep -qx fenêtre "$tmp/wayland.out" || fail "la fenêtre du jeu installé n'apparaît pas sous sway"
  grep '^/' "$tmp/wayland.out" >"$tmp/mapped-wayland" || true
  grep -q '/libQt6WaylandClient\.so' "$tmp/mapped-wayland" || fail "sous sway, le jeu n'a pas pris le greffon Wayland de Qt"
  closure vorandel qt6-wayland >"$tmp/closure-wayland"
  all_brought "$tmp/mapped-wayland" "$tmp/closure-wayland" "Wayland, Depends et qt6-wayland"
fi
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

# Debian's own test of the installed package, as the archive runs it:
# autopkgtest installs the package and what the test needs onto this
# machine, and runs debian/tests from the source package.
if [ "$root" = "" ] && [ "$(status)" = not-installed ]; then
  installed=system
  autopkgtest_rc=0
  autopkgtest --output-dir "$tmp/autopkgtest" "$dsc" "$deb" -- null >"$out/autopkgtest.log" 2>&1 || autopkgtest_rc=$?
  dpkg --purge vorandel >/dev/null 2>&1 || true
  installed=
  grep -E '^(play|[a-z-]+) +(PASS|FAIL|SKIP)' "$out/autopkgtest.log" || true
  [ "$autopkgtest_rc" -eq 0 ] || { tail -30 "$out/autopkgtest.log"; fail "autopkgtest échoue (code $autopkgtest_rc ; journal : $out/autopkgtest.log)"; }
  grep -qE '^play +PASS' "$out/autopkgtest.log" || fail "autopkgtest n'a pas réussi le test play"
  echo "autopkgtest : le test du paquet installé réussit"
else
  echo "autopkgtest : non exécuté (il installe le paquet sur cette machine, ce qui demande root et aucun paquet vorandel déjà là)"
fi
echo "paquet : construit, vérifié, installé, joué, désinstallé et purgé ; les scores restent"
