# SPDX-License-Identifier: GPL-3.0-or-later
# Shell helpers that play the game through its windows with xdotool, for the
# scripts that start it under run-under-xvfb.sh. Source this file.

# Ids of the visible windows titled exactly $1.
windows() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true; }

# Waits until at least $2 windows titled $1 show (about $3 tenths of a second, 100 by default).
wait_windows() {
  local tries=$(( ${3:-100} * 2 ))
  for _ in $(seq 1 "$tries"); do
    [ "$(windows "$1" | wc -l)" -ge "$2" ] && return 0
    sleep 0.05
  done
  return 1
}

# Gives window $1 the focus and sends it the keys that follow.
press() { local w="$1"; shift; xdotool windowfocus --sync "$w" key --clearmodifiers "$@"; }

# Left click on cell ($2, $3) of main window $1. The board starts under the
# menu bar, about 20 pixels down; aiming at the middle of a 20-pixel cell
# leaves room for a menu bar a few pixels taller or shorter.
click_cell() { xdotool mousemove --window "$1" $(( $2 * 20 + 10 )) $(( 20 + $3 * 20 + 10 )) click 1; }

# After a lost game: leaves the "Perdu" message over main window $1; succeeds
# when the game then asks for the player's name.
leave_lost_game() {
  press "$(windows Vorandel | tail -1)" Return
  wait_windows Identification 1 20
}

# Plays main window $1 until the game asks for the player's name, then
# records the score under the name $2; the score viewer that follows is left
# open (close it with close_viewer). A game ends with a score when a cell was opened: opened by a
# click, and ended there with "Finir la partie", or lost on a later click.
record_score() {
  local win="$1" name="$2" n
  for n in $(seq 0 39); do
    click_cell "$win" $(( (n * 7 + 3) % 20 )) $(( (n * 3 + 2) % 10 ))
    sleep 0.3
    if [ "$(windows Vorandel | wc -l)" -gt 1 ]; then
      leave_lost_game "$win" && break
    else
      press "$win" ctrl+f
      wait_windows Identification 1 20 && break
    fi
    press "$win" ctrl+n   # nothing opened yet: a new game, another cell
    sleep 0.2
  done
  local ident
  ident="$(windows Identification | head -1)"
  [ -n "$ident" ] || return 1
  xdotool windowfocus --sync "$ident" type --delay 20 "$name"
  press "$ident" Return
  wait_windows 'Affichage des scores' 1
}

# Closes the score viewer through its OK button, which has the focus.
close_viewer() { press "$(windows 'Affichage des scores' | head -1)" Return; }

# Quits through Ctrl+Q and the confirmation of main window $1.
quit_game() {
  press "$1" ctrl+q
  wait_windows Vorandel 2 || return 1
  press "$(windows Vorandel | tail -1)" Return
}
