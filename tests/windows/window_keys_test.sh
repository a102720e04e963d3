#!/usr/bin/env bash
# The Windows launcher's window under Wine walked by keys through xdotool, as a person presses
# them: the walks of the Linux window's key walk table (tests/screens/deck_window_test.cpp) that
# cross the Windows window's own code (the system's repeat of a held key, turned into presses by
# its message handler) or the drawing both windows share (the focus frame, the way into a panel).
# Runs on a virtual display of its own (xvfb-run around it).
#
#   window_keys_test.sh LAUNCHER.exe
set -uo pipefail
launcher="$1"
here="$(cd "$(dirname "$0")" && pwd)"
display="${DISPLAY:?run under xvfb-run}"
source "$here/wine_session.sh"
source "$here/window_driving.sh"
wine_session_start
wine_server_end

# Where the focus should rest at 1040x660 and scale 1: the deck's slots (316 wide from x 30, 52
# high, 59 apart from y 166.5, the column 96..584 centring them) and the video panel's first row.
slot_x=188
slot_y() { echo $((192 + 59 * $1)); }
first_row_x=820 first_row_y=133

# One frame on screen, around (X, Y).
frame_rests_at() {
  local frames
  frames="$(probe focus-frames)" || return 1
  [ "$(wc -l <<<"$frames")" -eq 1 ] || return 1
  local box=($frames)
  [ "${box[1]}" -le "$1" ] && [ "$1" -le "${box[3]}" ] && [ "${box[2]}" -le "$2" ] &&
    [ "$2" -le "${box[4]}" ]
}
# ... and still there a second later (five frames of 0.2 s): the keys have stopped moving it.
frame_settles_at() { frame_rests_at "$1" "$2" && sleep 1 && frame_rests_at "$1" "$2"; }

# walk NAME X Y SLOW_FRAMES KEY[:HELD_SECONDS]...: a launcher of its own, the keys pressed a person's
# pace apart (a tap, or held that long), and the focus frame looked for around (X, Y).
walk() {
  local name="$1" x="$2" y="$3" slow="$4" press key held
  shift 4
  if [ "$slow" = "-" ]; then start_launcher "$launcher"; else
    start_launcher "$launcher" VNR_LAUNCHER_SLOW_FRAMES="$slow"
  fi
  if ! await_window; then
    fail "$name: the window did not show"
    return
  fi
  for press in "$@"; do
    key="${press%%:*}" held=0.03
    [ "$key" != "$press" ] && held="${press#*:}"
    xdo keydown "$key" sleep "$held" keyup "$key" sleep 0.3
  done
  if wait_for 20 frame_settles_at "$x" "$y"; then
    pass "$name"
  else
    fail "$name: the focus frames are $(probe focus-frames | tr '\n' ';')"
  fi
  click $((1040 - 24)) 23
  wait_for 30 launcher_ended || fail "$name: the launcher did not close"
}

walk "a quarter-second press on slow frames steps once" "$slot_x" "$(slot_y 2)" 0.2 Down Down:0.25
walk "Down held runs down the deck and stops on EXIT" "$slot_x" "$(slot_y 5)" - Down:2.0
walk "Down from slot 03 enters the video panel" "$first_row_x" "$first_row_y" - Down Down Return Down

tally_end
