# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# What the scripts that run a command under a private Wayland compositor
# share (run-under-sway.sh, run-under-weston.sh, nested-weston.sh); sourced,
# not run. Wayland compositors are not run as root: as root, the compositor
# and the command run as the user vorandel-test (made when missing), in a
# runtime folder of their own; the command's files then go to a folder that
# user may write, given in VORANDEL_SHOTS.

compositors_sh="${BASH_SOURCE[0]}"

# Stops the script when one of the programs is missing.
need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool manque : lancez tools/deps.sh" >&2; exit 1; }
  done
}

# Sets as_user, the words that run a command as the compositor's user:
# none unless the script runs as root, then runuser for the user in $user.
set_up_user() {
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
}

# Makes $runtime, the private runtime folder, with the user's home/ and the
# command's shots/ in it; at exit the compositor whose process is
# $compositor_pid stops and the folder goes.
make_runtime() {
  runtime="$(mktemp -d)"
  trap remove_runtime EXIT
  chmod 700 "$runtime"
  mkdir "$runtime/home" "$runtime/shots"
}

remove_runtime() {
  [ -n "${compositor_pid:-}" ] && kill "$compositor_pid" 2>/dev/null && wait "$compositor_pid" 2>/dev/null
  rm -rf "$runtime"
}

# Sets command to the command in the arguments. As another user, the build
# tree may lie where that user cannot read (a clone in /root): the command,
# the programs it is given to run, those named by VORANDEL_EXE and
# VORANDEL_POINTER, and the tiles go to its own folder, with this file for
# a staged script that sources it; the runtime folder becomes the user's.
stage_command() {
  command=("$@")
  [ ${#as_user[@]} -gt 0 ] || return 0
  local stage="$runtime/stage" argument v helper
  mkdir -p "$stage/source"
  cp "$compositors_sh" "$stage/"
  # What the scripts beside the command source or import (the files there
  # that are not run themselves) goes with them.
  for helper in "$(dirname "$1")"/*.sh "$(dirname "$1")"/*.py; do
    [ ! -f "$helper" ] || [ -x "$helper" ] || cp "$helper" "$stage/"
  done
  cp "$1" "$stage/" && command=("$stage/$(basename "$1")")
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
}

# Sets env_for_user, the words of the environment the compositor and the
# command start in: the runtime folder's, nothing of the caller's.
set_env_for_user() {
  # shellcheck disable=SC2034  # used by the script that sources this file
  env_for_user=(env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$runtime/home" XDG_RUNTIME_DIR="$runtime"
                LANG=C.UTF-8 VORANDEL_SHOTS="$runtime/shots")
}

# Sets pass, the variables the command needs from the caller's environment,
# for the tests: those that name the game, its sources and its build.
set_pass() {
  pass=()
  local v
  for v in $(env | sed -n 's/^\(VORANDEL_[A-Z_]*\|QT_[A-Z_]*\|ASAN_OPTIONS\|UBSAN_OPTIONS\|LSAN_OPTIONS\)=.*/\1/p'); do
    [ "$v" = VORANDEL_SHOTS ] && continue
    pass+=("$v=${!v}")
  done
}

# What the command left for the caller (screenshots), back where it asked.
return_shots() {
  if [ -n "${VORANDEL_SHOTS:-}" ] && [ -n "$(ls -A "$runtime/shots")" ]; then
    mkdir -p "$VORANDEL_SHOTS" && cp -r "$runtime/shots/." "$VORANDEL_SHOTS/"
  fi
}

# Writes weston's settings to the file: no panel, no screen blanking.
write_weston_ini() {
  cat >"$1" <<'CONF'
[core]
idle-time=0
[shell]
panel-position=none
background-color=0xff204060
CONF
}

# Waits until the weston with the socket in the folder is up, once its shell
# has drawn the background; asked through the words after the log (those
# that run a command as weston's user, or none). Prints the log and fails
# when it does not come up.
wait_for_weston() {
  local dir="$1" socket="$2" log="$3"
  shift 3
  for _ in $(seq 1 200); do
    if [ -S "$dir/$socket" ] \
       && "$@" env WAYLAND_DISPLAY="$socket" timeout 2 weston-debug scene-graph 2>/dev/null \
            | grep -q "background for output"; then
      return 0
    fi
    sleep 0.05
  done
  echo "weston n'a pas démarré :" >&2
  cat "$log" >&2
  return 1
}
