#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a temporary prefix, starts the installed launcher
# from an unrelated folder under the X server of run-under-xvfb.sh, and checks
# that the game finds its tiles and keeps its score file in the user's data
# folder, that at every start the missing tiles are copied there and the
# player's own tiles and links are left alone, that a new version's tiles
# replace the copied ones the player never changed, that the launcher tells its
# failures in a window; then uninstalls and checks that the scores stay.
set -euo pipefail
build="$1"
source_dir="$2"
tmp="$(mktemp -d)"
trap 'if [ -n "${pid:-}" ]; then kill "$pid" 2>/dev/null || true; fi; rm -rf "$tmp"' EXIT
fail() { echo "ÉCHEC : $*" >&2; xwd -root -silent 2>/dev/null >"$build/tests/e2e/install-failure.xwd" || true; exit 1; }

prefix="$tmp/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/vorandel libexec/vorandel/vorandel share/applications/vorandel.desktop \
         share/icons/hicolor/16x16/apps/vorandel.png share/icons/hicolor/64x64/apps/vorandel.png \
         share/icons/hicolor/256x256/apps/vorandel.png share/icons/hicolor/scalable/apps/vorandel.svg \
         share/vorandel/Images/img_bomb.bmp; do
  [ -e "$prefix/$f" ] || fail "$f n'est pas installé"
done
for n in 0 1 2 3 4 5 6 7 8; do
  [ -f "$prefix/share/vorandel/Images/img_$n.bmp" ] || fail "img_$n.bmp n'est pas installé"
done
grep -q '^Exec=vorandel$' "$prefix/share/applications/vorandel.desktop" || fail "l'entrée de bureau ne lance pas vorandel"
grep -q '^Categories=Game;' "$prefix/share/applications/vorandel.desktop" || fail "l'entrée de bureau n'est pas un jeu"

mkdir -p "$tmp/elsewhere" "$tmp/data/vorandel/Images"
shipped="$prefix/share/vorandel/Images"
# The player's own tile, and a link to a file outside the data folder: the
# launcher copies only what is missing and never writes through a link.
cp "$shipped/img_4.bmp" "$tmp/data/vorandel/Images/img_3.bmp"
cp "$shipped/img_6.bmp" "$tmp/outside.bmp"
ln -s "$tmp/outside.bmp" "$tmp/data/vorandel/Images/img_5.bmp"
cd "$tmp/elsewhere"
XDG_DATA_HOME="$tmp/data" QT_QPA_PLATFORM=xcb "$prefix/bin/vorandel" &
pid=$!

wait_windows() {  # title-regex count
  for _ in $(seq 1 200); do
    [ "$(xdotool search --onlyvisible --name "$1" 2>/dev/null | wc -l)" -ge "$2" ] && return 0
    sleep 0.05
  done
  return 1
}
wait_windows '^Vorandel$' 1 || fail "la fenêtre n'apparaît pas"
sleep 0.5
# Missing tiles would be reported in a message box titled like the game.
[ "$(xdotool search --onlyvisible --name '^Vorandel$' | wc -l)" -eq 1 ] || fail "le jeu signale un problème au démarrage (images ?)"
[ -f "$tmp/data/vorandel/Images/img_0.bmp" ] || fail "les images ne sont pas dans le dossier de données"
[ ! -e "$tmp/elsewhere/Vorandel.mdb" ] || fail "fichier des scores créé dans le dossier de lancement"
for n in 0 1 2 4 6 7 8 bomb; do
  cmp -s "$shipped/img_$n.bmp" "$tmp/data/vorandel/Images/img_$n.bmp" || fail "img_$n.bmp manquante n'est pas copiée"
done
cmp -s "$shipped/img_4.bmp" "$tmp/data/vorandel/Images/img_3.bmp" || fail "la tuile du joueur img_3.bmp est écrasée"
[ -L "$tmp/data/vorandel/Images/img_5.bmp" ] || fail "le lien img_5.bmp du joueur est remplacé"
cmp -s "$shipped/img_6.bmp" "$tmp/outside.bmp" || fail "le lanceur écrit hors du dossier de données, à travers un lien"
[ -z "$(find "$tmp/data/vorandel/Images" -name '.*' ! -name .shipped.sha256 -print)" ] || fail "le lanceur laisse des fichiers temporaires"

win="$(xdotool search --onlyvisible --name '^Vorandel$' | head -1)"
xdotool windowfocus --sync "$win"
xdotool key --clearmodifiers ctrl+d
wait_windows '^Affichage des scores$' 1 || fail "Ctrl+D n'affiche pas les scores"
[ -f "$tmp/data/vorandel/Vorandel.mdb" ] || fail "pas de fichier des scores dans le dossier de données"
viewer="$(xdotool search --onlyvisible --name '^Affichage des scores$' | head -1)"
xdotool windowfocus --sync "$viewer"
xdotool key --clearmodifiers Return
xdotool windowfocus --sync "$win"
xdotool key --clearmodifiers ctrl+q
wait_windows '^Vorandel$' 2 || fail "Ctrl+Q ne demande rien"
box="$(xdotool search --onlyvisible --name '^Vorandel$' | tail -1)"
xdotool windowfocus --sync "$box"
xdotool key --clearmodifiers Return
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "le jeu ne s'est pas arrêté"
wait "$pid" || fail "le jeu s'est arrêté en erreur"
pid=

# Starts the launcher with the environment given (env's arguments) and waits
# for a window titled like the game.
launch() {
  (cd "$tmp/elsewhere" && exec env "$@" QT_QPA_PLATFORM=xcb "$prefix/bin/vorandel" 2>"$tmp/launcher.err") &
  pid=$!
  wait_windows '^Vorandel$' 1 || fail "pas de fenêtre pour : $*"
}
stop() {
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=
}

# The next start in the same data folder: a tile that the player replaced
# since is kept, one that the player removed comes back.
cp "$shipped/img_2.bmp" "$tmp/data/vorandel/Images/img_1.bmp"
rm "$tmp/data/vorandel/Images/img_7.bmp"
launch XDG_DATA_HOME="$tmp/data"
sleep 0.5
[ "$(xdotool search --onlyvisible --name '^Vorandel$' | wc -l)" -eq 1 ] || fail "deuxième lancement : le jeu signale un problème au démarrage"
stop
cmp -s "$shipped/img_2.bmp" "$tmp/data/vorandel/Images/img_1.bmp" || fail "deuxième lancement : la tuile du joueur img_1.bmp est écrasée"
cmp -s "$shipped/img_4.bmp" "$tmp/data/vorandel/Images/img_3.bmp" || fail "deuxième lancement : la tuile du joueur img_3.bmp est écrasée"
cmp -s "$shipped/img_7.bmp" "$tmp/data/vorandel/Images/img_7.bmp" || fail "deuxième lancement : img_7.bmp retirée n'est pas copiée à nouveau"
[ -L "$tmp/data/vorandel/Images/img_5.bmp" ] || fail "deuxième lancement : le lien img_5.bmp du joueur est remplacé"

# A new version of the game with new tiles. The manifest holds what was
# copied: a tile the player never changed is replaced by the new one; the
# player's own tiles (img_1, img_3), a link (img_5) and a tile the player
# removed (img_7, copied again as before) are not replaced. The manifest, if
# the player made it a link, is replaced, never written through.
manifest="$tmp/data/vorandel/Images/.shipped.sha256"
[ -f "$manifest" ] && [ ! -L "$manifest" ] || fail "pas de manifeste des images copiées"
grep -q "^$(sha256sum <"$shipped/img_0.bmp" | cut -d' ' -f1)  img_0.bmp\$" "$manifest" || fail "le manifeste ne donne pas img_0.bmp : $(cat "$manifest")"
! grep -q ' img_3.bmp$' "$manifest" || fail "le manifeste compte la tuile du joueur img_3.bmp"
cp "$tmp/data/vorandel/Images/img_1.bmp" "$tmp/player-img_1.bmp"
cp "$tmp/data/vorandel/Images/img_3.bmp" "$tmp/player-img_3.bmp"
for n in 0 1 3 5 7 8; do
  cp "$shipped/img_bomb.bmp" "$shipped/img_$n.bmp"   # what the new version ships
done
rm "$tmp/data/vorandel/Images/img_7.bmp"
cp "$shipped/img_2.bmp" "$tmp/data/vorandel/Images/img_8.bmp"   # img_8 changed by the player
cp "$manifest" "$tmp/manifest-outside"
mv "$manifest" "$tmp/manifest-copy"
ln -s "$tmp/manifest-outside" "$manifest"
launch XDG_DATA_HOME="$tmp/data"
sleep 0.5
[ "$(xdotool search --onlyvisible --name '^Vorandel$' | wc -l)" -eq 1 ] || fail "mise à jour : le jeu signale un problème au démarrage"
stop
# A link as the manifest is not read: its copy goes back for the next start.
[ ! -L "$manifest" ] && [ -f "$manifest" ] || fail "mise à jour : le manifeste lié n'est pas remplacé par un fichier"
cmp -s "$tmp/manifest-outside" "$tmp/manifest-copy" || fail "mise à jour : le lanceur écrit à travers le lien du manifeste"
mv "$tmp/manifest-copy" "$manifest"
launch XDG_DATA_HOME="$tmp/data"
stop
cmp -s "$shipped/img_0.bmp" "$tmp/data/vorandel/Images/img_0.bmp" || fail "mise à jour : img_0.bmp, jamais changée, n'est pas remplacée"
cmp -s "$tmp/player-img_1.bmp" "$tmp/data/vorandel/Images/img_1.bmp" || fail "mise à jour : la tuile du joueur img_1.bmp est remplacée"
cmp -s "$tmp/player-img_3.bmp" "$tmp/data/vorandel/Images/img_3.bmp" || fail "mise à jour : la tuile du joueur img_3.bmp est remplacée"
cmp -s "$shipped/img_2.bmp" "$tmp/data/vorandel/Images/img_8.bmp" || fail "mise à jour : img_8.bmp, changée par le joueur, est remplacée"
[ -L "$tmp/data/vorandel/Images/img_5.bmp" ] || fail "mise à jour : le lien img_5.bmp du joueur est remplacé"
cmp -s "$shipped/img_6.bmp" "$tmp/outside.bmp" || fail "mise à jour : le lanceur écrit à travers le lien img_5.bmp"
cmp -s "$shipped/img_7.bmp" "$tmp/data/vorandel/Images/img_7.bmp" || fail "mise à jour : img_7.bmp retirée n'est pas copiée dans sa nouvelle version"
grep -q "^$(sha256sum <"$shipped/img_0.bmp" | cut -d' ' -f1)  img_0.bmp\$" "$manifest" || fail "mise à jour : le manifeste ne donne pas la nouvelle img_0.bmp"
! grep -q ' img_8.bmp$' "$manifest" || fail "mise à jour : le manifeste compte encore img_8.bmp, changée par le joueur"
[ -z "$(find "$tmp/data/vorandel/Images" -name '.*' ! -name .shipped.sha256 -print)" ] || fail "mise à jour : le lanceur laisse des fichiers temporaires"

# A relative XDG_DATA_HOME is ignored, as the XDG rules say.
mkdir -p "$tmp/home"
launch HOME="$tmp/home" XDG_DATA_HOME=relatif
stop
[ -f "$tmp/home/.local/share/vorandel/Images/img_0.bmp" ] || fail "XDG_DATA_HOME relatif : pas de dossier de données dans HOME"
[ ! -e "$tmp/elsewhere/relatif" ] || fail "XDG_DATA_HOME relatif pris depuis le dossier de lancement"

# HOME unset, XDG_DATA_HOME given: the game starts.
launch -u HOME XDG_DATA_HOME="$tmp/data2"
stop
[ -f "$tmp/data2/vorandel/Images/img_0.bmp" ] || fail "sans HOME : pas de dossier de données"

# A data folder that cannot be made: a French message in a window, status 1,
# and nothing written.
echo "un fichier" >"$tmp/afile"
launch XDG_DATA_HOME="$tmp/afile"
grep -q "^Vorandel : Le dossier de données « $tmp/afile/vorandel » ne peut pas être créé" "$tmp/launcher.err" \
  || fail "message du lanceur : $(cat "$tmp/launcher.err")"
box="$(xdotool search --onlyvisible --name '^Vorandel$' | head -1)"
xdotool windowfocus --sync "$box"
xdotool key --clearmodifiers Return
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 1 ] || fail "le lanceur en échec sort avec le code $status"
[ "$(cat "$tmp/afile")" = "un fichier" ] || fail "le lanceur a touché au fichier XDG_DATA_HOME"

"$source_dir/tools/uninstall.sh" "$build/install_manifest.txt"
[ ! -e "$prefix/bin/vorandel" ] || fail "la désinstallation laisse le lanceur"
[ ! -e "$prefix/libexec/vorandel/vorandel" ] || fail "la désinstallation laisse le programme"
[ -f "$tmp/data/vorandel/Vorandel.mdb" ] || fail "la désinstallation a touché aux scores"
echo "installation, lancement et désinstallation : bon"
