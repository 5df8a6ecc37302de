#!/usr/bin/env bash
# Runs a command under a private headless Wayland compositor (sway with the
# headless backend, one 1280 x 1024 output, every window floating as on most
# desktops). Wayland compositors are not run as root: as root, the
# compositor and the command run as the user vorandel-test (made when
# missing), each run in a runtime folder of its own; the command's files
# then go to a folder that user may write, given in VORANDEL_SHOTS.
set -u
for tool in sway swaymsg wtype grim; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool manque : lancez tools/deps.sh" >&2; exit 1; }
done

as_user=()
if [ "$(id -u)" -eq 0 ]; then
  user=vorandel-test
  if ! id "$user" >/dev/null 2>&1; then
    # (another test run may be making it at the same moment)
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user" 2>/dev/null \
      || id "$user" >/dev/null 2>&1 \
      || { echo "impossible de créer l'utilisateur $user" >&2; exit 1; }
  fi
  as_user=(runuser -u "$user" --)
fi

runtime="$(mktemp -d)"
cleanup() {
  [ -n "${sway_pid:-}" ] && kill "$sway_pid" 2>/dev/null && wait "$sway_pid" 2>/dev/null
  rm -rf "$runtime"
}
trap cleanup EXIT
chmod 700 "$runtime"
mkdir "$runtime/home" "$runtime/shots"
cat >"$runtime/sway.conf" <<'CONF'
output HEADLESS-1 resolution 1280x1024 position 0 0
for_window [app_id=".*"] floating enable
seat * fallback true
# A dialog that stands on a full-screen window takes that window out of full
# screen, which shows the tests who the dialog's parent is.
popup_during_fullscreen leave_fullscreen
CONF
command=("$@")
if [ ${#as_user[@]} -gt 0 ]; then
  # The build tree may lie where that user cannot read (a clone in /root):
  # the command, the programs it names and the tiles go to its own folder.
  stage="$runtime/stage"
  mkdir -p "$stage/source"
  cp "$1" "$stage/" && command=("$stage/$(basename "$1")")
  # So do the programs it is given to run.
  for argument in "${@:2}"; do
    if [ -f "$argument" ] && [ -x "$argument" ]; then
      cp "$argument" "$stage/" && argument="$stage/$(basename "$argument")"
    fi
    command+=("$argument")
  done
  for v in VORANDEL_EXE VORANDEL_POINTER; do
    if [ -n "${!v:-}" ]; then
      cp "${!v}" "$stage/" && export "$v=$stage/$(basename "${!v}")"
    fi
  done
  if [ -n "${VORANDEL_SOURCE_DIR:-}" ]; then
    cp -r "$VORANDEL_SOURCE_DIR/Images" "$stage/source/" && export VORANDEL_SOURCE_DIR="$stage/source"
  fi
  chown -R "$user" "$runtime"
fi

env_for_user=(env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$runtime/home" XDG_RUNTIME_DIR="$runtime"
              LANG=C.UTF-8 VORANDEL_SHOTS="$runtime/shots")
WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  "${as_user[@]}" "${env_for_user[@]}" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  sway -c "$runtime/sway.conf" >"$runtime/sway.log" 2>&1 &
sway_pid=$!

socket=
for _ in $(seq 1 200); do
  socket="$(cd "$runtime" && ls wayland-* 2>/dev/null | grep -v '\.lock$' | head -1)"
  ipc="$(ls "$runtime"/sway-ipc.*.sock 2>/dev/null | head -1)"
  [ -n "$socket" ] && [ -n "$ipc" ] && break
  sleep 0.05
done
if [ -z "$socket" ] || [ -z "$ipc" ]; then
  echo "sway n'a pas démarré :" >&2
  cat "$runtime/sway.log" >&2
  exit 1
fi

# The variables the command needs from the caller's environment, for the
# tests: those that name the game, its sources and its build.
pass=()
for v in $(env | sed -n 's/^\(VORANDEL_[A-Z_]*\|QT_[A-Z_]*\|ASAN_OPTIONS\|UBSAN_OPTIONS\|LSAN_OPTIONS\)=.*/\1/p'); do
  [ "$v" = VORANDEL_SHOTS ] && continue
  pass+=("$v=${!v}")
done
"${as_user[@]}" "${env_for_user[@]}" "${pass[@]}" WAYLAND_DISPLAY="$socket" SWAYSOCK="$ipc" "${command[@]}"
status=$?

# What the command left for the caller (screenshots), back where it asked.
if [ -n "${VORANDEL_SHOTS:-}" ] && [ -n "$(ls -A "$runtime/shots")" ]; then
  mkdir -p "$VORANDEL_SHOTS" && cp -r "$runtime/shots/." "$VORANDEL_SHOTS/"
fi
exit $status
