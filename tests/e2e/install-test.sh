#!/usr/bin/env bash
# Installs the build into a temporary prefix, starts the installed launcher
# from an unrelated folder under the X server of run-under-xvfb.sh, and checks
# that the game finds its tiles and keeps its score file in the user's data
# folder; then uninstalls and checks that the scores stay.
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

mkdir -p "$tmp/elsewhere" "$tmp/data"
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

"$source_dir/tools/uninstall.sh" "$build/install_manifest.txt"
[ ! -e "$prefix/bin/vorandel" ] || fail "la désinstallation laisse le lanceur"
[ ! -e "$prefix/libexec/vorandel/vorandel" ] || fail "la désinstallation laisse le programme"
[ -f "$tmp/data/vorandel/Vorandel.mdb" ] || fail "la désinstallation a touché aux scores"
echo "installation, lancement et désinstallation : bon"
