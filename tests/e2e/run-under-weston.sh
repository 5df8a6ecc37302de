#!/usr/bin/env bash
# Runs a command under a private headless weston (one 1280 x 1024 output, no
# panel, no decorations of its own: the toolkit draws the title bars), with
# the compositor's debug interface on, through which the tests read the
# scene (weston-debug scene-graph) and take screenshots
# (weston-screenshooter). The headless output has no input devices.
# Wayland compositors are not run as root: as root, the compositor and the
# command run as the user vorandel-test (made when missing), in a runtime
# folder of their own; the command's files then go to a folder that user
# may write, given in VORANDEL_SHOTS.
set -u
for tool in weston weston-debug weston-screenshooter; do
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
  [ -n "${weston_pid:-}" ] && kill "$weston_pid" 2>/dev/null && wait "$weston_pid" 2>/dev/null
  rm -rf "$runtime"
}
trap cleanup EXIT
chmod 700 "$runtime"
mkdir "$runtime/home" "$runtime/shots"
cat >"$runtime/weston.ini" <<'CONF'
[core]
idle-time=0
[shell]
panel-position=none
background-color=0xff204060
CONF
command=("$@")
if [ ${#as_user[@]} -gt 0 ]; then
  # The build tree may lie where that user cannot read (a clone in /root):
  # the command and the tiles go to its own folder.
  stage="$runtime/stage"
  mkdir -p "$stage/source"
  cp "$1" "$stage/" && command=("$stage/$(basename "$1")" "${@:2}")
  if [ -n "${VORANDEL_SOURCE_DIR:-}" ]; then
    cp -r "$VORANDEL_SOURCE_DIR/Images" "$stage/source/" && export VORANDEL_SOURCE_DIR="$stage/source"
  fi
  chown -R "$user" "$runtime"
fi

env_for_user=(env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$runtime/home" XDG_RUNTIME_DIR="$runtime"
              LANG=C.UTF-8 VORANDEL_SHOTS="$runtime/shots")
"${as_user[@]}" "${env_for_user[@]}" \
  weston --backend=headless-backend.so --width=1280 --height=1024 --use-pixman --debug \
         --idle-time=0 --socket=wayland-vorandel --config="$runtime/weston.ini" >"$runtime/weston.log" 2>&1 &
weston_pid=$!

# Up once its socket is there and its shell has drawn the background.
up=
for _ in $(seq 1 200); do
  if [ -S "$runtime/wayland-vorandel" ] \
     && "${as_user[@]}" "${env_for_user[@]}" WAYLAND_DISPLAY=wayland-vorandel \
          timeout 2 weston-debug scene-graph 2>/dev/null | grep -q "background for output"; then
    up=1
    break
  fi
  sleep 0.05
done
if [ -z "$up" ]; then
  echo "weston n'a pas démarré :" >&2
  cat "$runtime/weston.log" >&2
  exit 1
fi

# The variables the command needs from the caller's environment, for the
# tests: those that name the game, its sources and its build.
pass=()
for v in $(env | sed -n 's/^\(VORANDEL_[A-Z_]*\|QT_[A-Z_]*\|ASAN_OPTIONS\|UBSAN_OPTIONS\|LSAN_OPTIONS\)=.*/\1/p'); do
  [ "$v" = VORANDEL_SHOTS ] && continue
  pass+=("$v=${!v}")
done
"${as_user[@]}" "${env_for_user[@]}" "${pass[@]}" WAYLAND_DISPLAY=wayland-vorandel QT_QPA_PLATFORM=wayland "${command[@]}"
status=$?

# What the command left for the caller (screenshots), back where it asked.
if [ -n "${VORANDEL_SHOTS:-}" ] && [ -n "$(ls -A "$runtime/shots")" ]; then
  mkdir -p "$VORANDEL_SHOTS" && cp -r "$runtime/shots/." "$VORANDEL_SHOTS/"
fi
exit $status
