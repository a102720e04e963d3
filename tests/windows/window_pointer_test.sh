#!/usr/bin/env bash
# The Windows launcher's window under Wine driven by the pointer, on a virtual display with a
# window manager (openbox), as on a desktop: a BROWSE button's file picker answered with a typed
# path, the header dragged and double-clicked, and the window buttons; then, on slow frames, the
# header's double-click (which asks the window manager for no move), the maximise button and the
# drag again, and a deck slot's pressed look. Wine
# maximises and minimises an X window by asking the window manager, so without one those cannot be
# seen.
# Runs on a virtual display of its own (xvfb-run around it).
#
#   window_pointer_test.sh LAUNCHER.exe WINDOW_MESSAGES.exe
set -uo pipefail
launcher="$1" messages="$2"
here="$(cd "$(dirname "$0")" && pwd)"
display="${DISPLAY:?run under xvfb-run}"
source "$here/wine_session.sh"
source "$here/window_driving.sh"
wine_session_start
wine_server_end

wm_running() { DISPLAY="$display" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q '#'; }
DISPLAY="$display" openbox --sm-disable >"$WINE_SESSION_DIR/openbox.out" 2>&1 &
WINE_SESSION_SERVERS+=("$!")
if ! wait_for 20 wm_running; then
  fail "the window manager did not start: $(tail -n 2 "$WINE_SESSION_DIR/openbox.out")"
  tally_end
  exit
fi

# The X window's place and size ("X Y WIDTH HEIGHT"), and whether it is shown.
geometry() {
  DISPLAY="$display" xwininfo -id "$window" 2>/dev/null |
    awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
         /^  Width/ { w = $NF } /^  Height/ { h = $NF } END { print x, y, w, h }'
}
shown() { DISPLAY="$display" xwininfo -id "$window" 2>/dev/null | grep -q 'Map State: IsViewable'; }
hidden() { ! shown; }
size_is() { [ "$(geometry | cut -d' ' -f3-4)" = "$1 $2" ]; }
# After a border's drag the manager's resizes below the minimum and the launcher's answers may
# still cross for a moment: the size counts once it holds.
size_holds() { size_is "$1" "$2" && sleep 0.6 && size_is "$1" "$2"; }
# Maximised: the whole screen, which is the work area with no panel on it (the window's top on the
# screen, not its caption's height above it), and the state the manager records.
maximised() {
  [ "$(geometry)" = "0 0 1600 1000" ] &&
    DISPLAY="$display" xprop -id "$window" _NET_WM_STATE | grep -q MAXIMIZED_HORZ
}
# A double-click as a hand makes one: each press held a moment. The header's first press starts
# the system's window move, which a press released before the move starts would leave running.
double_click() {
  xdo mousemove --window "$window" $(($1 - 4)) "$2" sleep 0.2 \
    mousemove --window "$window" "$1" "$2" sleep 0.8 \
    mousedown 1 sleep 0.15 mouseup 1 sleep 0.08 mousedown 1 sleep 0.15 mouseup 1
}
# The header's free stretch between the title and the first pill, and the window buttons.
header_x=340 header_y=20
minimise_x=$((1040 - 104)) maximise_x=$((1040 - 64)) buttons_y=23

# expect_header_drag WHAT: the header pressed, held, moved 60, 42 pixels in six steps and let go;
# passes WHAT when the window moved as far, its pressed point staying under the pointer.
expect_header_drag() {
  local start_box=($(geometry))
  xdo mousemove --window "$window" $((header_x - 4)) "$header_y" sleep 0.2 \
    mousemove --window "$window" "$header_x" "$header_y" sleep 0.8 mousedown 1 sleep 0.3
  for step in 1 2 3 4 5 6; do
    xdo mousemove_relative -- 10 7 sleep 0.1
  done
  xdo sleep 0.5 mouseup 1
  moved_to() {
    local box=($(geometry))
    [ "${box[0]}" -eq $((start_box[0] + 60)) ] && [ "${box[1]}" -eq $((start_box[1] + 42)) ]
  }
  if wait_for 10 moved_to; then
    pass "$1"
  else
    fail "$1: the window is at $(geometry) after ${start_box[*]}"
  fi
}

# The requests the window manager gets to move the window by the pointer (_NET_WM_MOVERESIZE),
# as any client sees them that watches the root window's children.
move_log="$WINE_SESSION_DIR/move-requests.txt"
watch_move_requests() {
  DISPLAY="$display" stdbuf -oL xev -root -event substructure >"$move_log" 2>&1 &
  WINE_SESSION_SERVERS+=("$!")
}
move_requests() { grep -c '(_NET_WM_MOVERESIZE)' "$move_log"; }

start_launcher "$launcher" VNR_LAUNCHER_PANEL=install
if ! await_window || ! wait_for 60 read_layout; then
  fail "the install panel did not show (running: $(launcher_running && echo yes || echo no))"
  tally_end
  exit
fi

# --- the file picker -------------------------------------------------------------------------------
picked="$WINE_SESSION_DIR/discs/disc1.iso"
mkdir -p "$(dirname "$picked")"
printf 'not a disc, only a name to pick\n' >"$picked"
picker=""
find_picker() {
  picker="$(xdo search --onlyvisible --name '^DISC 1 // DISC IMAGE' 2>/dev/null | head -n 1)"
  [ -n "$picker" ]
}
picker_gone() { ! find_picker; }
box=(${layout[0]})
before="$(text_end 0)"
click $(((box[1] + box[3]) / 2)) $(((box[2] + box[4]) / 2))
if wait_for 60 find_picker; then
  pass "BROWSE opens the system's file picker, titled for disc 1"
  xdo windowfocus --sync "$picker"
  xdo type --delay 60 "$(winpath "$picked")"
  sleep 0.5
  xdo key Return
  last_end=-1
  if wait_for 30 picker_gone && wait_for 30 text_settled 0 && [ "$(text_end 0)" != "$before" ]; then
    pass "the picked file's path shows in the disc 1 field"
  else
    fail "the picker's answer did not reach the disc 1 field (picker open: $(picker_gone && echo no || echo yes))"
  fi
else
  fail "no file picker opened for disc 1"
fi

# --- the header ------------------------------------------------------------------------------------
xdo windowfocus --sync "$window"
expect_header_drag "the header drags the window (60, 42 pixels)"

double_click "$header_x" "$header_y"
if wait_for 15 maximised; then
  pass "a double-click on the header maximises"
  double_click "$header_x" "$header_y"
  if wait_for 15 size_is 1040 660; then
    pass "a second double-click restores"
  else
    fail "a second double-click did not restore: $(geometry)"
  fi
else
  fail "a double-click on the header did not maximise: $(geometry)"
fi

# --- the window buttons ----------------------------------------------------------------------------
click "$maximise_x" "$buttons_y"
if wait_for 15 maximised; then
  pass "the maximise button maximises"
  # Maximised, the buttons sit at the screen's right edge.
  click $((1600 - 64)) "$buttons_y"
  if wait_for 15 size_is 1040 660; then
    pass "the same button restores"
  else
    fail "the maximise button did not restore: $(geometry)"
  fi
else
  fail "the maximise button did not maximise: $(geometry)"
fi

click "$minimise_x" "$buttons_y"
if wait_for 15 hidden; then
  xdo windowactivate "$window" 2>/dev/null
  if wait_for 15 shown && wait_for 15 size_is 1040 660; then
    pass "the minimise button minimises; activated, the window comes back as it was"
  else
    fail "the minimised window did not come back: $(geometry)"
  fi
else
  fail "the minimise button did not minimise"
fi

# --- the border ------------------------------------------------------------------------------------
# The bottom-right corner dragged far inwards: the window stops at its minimum, 760x500.
xdo windowfocus --sync "$window"
xdo mousemove --window "$window" 1033 653 sleep 0.2 mousemove --window "$window" 1037 657 sleep 0.8 \
  mousedown 1 sleep 0.3
for step in 1 2 3 4 5 6 7 8 9 10; do
  xdo mousemove_relative -- -60 -40 sleep 0.1
done
xdo sleep 0.5 mouseup 1
if wait_for 10 size_holds 760 500; then
  pass "the border makes the window no smaller than 760x500"
else
  fail "the border resized the window to $(geometry) (Windows: $(wine "$messages" rect))"
fi
# --- the same through the window's messages -----------------------------------------------------
# As Windows keeps the window ("X Y WIDTH HEIGHT CLIENT_WIDTH CLIENT_HEIGHT state"), beside the X
# window that shows it.
windows_rect() { wine "$messages" "$@" 2>/dev/null | tr -d '\r'; }
x_and_windows_agree() { [ "$(geometry)" = "$(cut -d' ' -f1-4 <<<"$(windows_rect rect)")" ]; }
restored_box="$(geometry)"
got="$(windows_rect size 400 300)"
if [ "$(cut -d' ' -f3-7 <<<"$got")" = "760 500 760 500 restored" ] && wait_for 10 size_is 760 500; then
  pass "asked for 400x300, the window keeps 760x500, on Windows and on the display"
else
  fail "asked for 400x300: Windows $got, the display $(geometry)"
fi
got="$(windows_rect caption-double-click)"
if [ "$got" = "0 0 1600 1000 1600 1000 maximised" ] && wait_for 10 maximised; then
  pass "the header's double-click message maximises onto the work area, its top on the screen"
else
  fail "the header's double-click message: Windows $got, the display $(geometry)"
fi
got="$(windows_rect caption-double-click)"
if [ "$(cut -d' ' -f1-4,7 <<<"$got")" = "$restored_box restored" ] && wait_for 10 x_and_windows_agree; then
  pass "a second one restores the window where it was"
else
  fail "the second double-click message: Windows $got, the display $(geometry), before $restored_box"
fi
xdo windowfocus --sync "$window"
# The window is 760 wide now: its close button moved with its right edge.
click $((760 - 24)) "$buttons_y"
expect_launcher_end 60 "the close button ends the launcher" "the close button did not end the launcher"

# --- on slow frames --------------------------------------------------------------------------------
# A second launcher whose frames last a quarter second each (VNR_LAUNCHER_SLOW_FRAMES), as on a
# busy machine: what the display sends it waits for the next frame. Four rounds each of the
# header's double-click and of the maximise button, each maximising and restoring the window where
# it was.
window=""
start_launcher "$launcher" VNR_LAUNCHER_PANEL=install VNR_LAUNCHER_SLOW_FRAMES=0.25
if ! await_window; then
  fail "the slow launcher's window did not show"
  tally_end
  exit
fi
restored_box=($(geometry))
restored() { [ "$(geometry)" = "${restored_box[*]}" ] && ! maximised; }
maximise_button() {
  local box=($(geometry))
  click $((box[2] - 64)) "$buttons_y"
}
# A click on the header is no move: had the window manager been asked for one, it would take the
# pointer when the request arrived, and for a press let go by then it would follow the pointer
# until the next press and keep that one, a double-click's second, for itself.
watch_move_requests
for way in "double_click $header_x $header_y" maximise_button; do
  name="${way%% *}"
  for round in 1 2 3 4; do
    $way
    if ! wait_for 15 maximised; then
      fail "on slow frames, $name round $round did not maximise: $(geometry)"
      break
    fi
    $way
    if ! wait_for 15 restored; then
      fail "on slow frames, $name round $round did not restore ${restored_box[*]}: $(geometry)"
      break
    fi
    [ "$round" = 4 ] && pass "on slow frames, $name maximises and restores, four times"
  done
done
if [ "$(move_requests)" = 0 ]; then
  pass "on slow frames, the header's clicks ask the window manager for no move"
else
  fail "on slow frames, the header's clicks asked the window manager for $(move_requests) moves"
fi
expect_header_drag "on slow frames, the header drags the window (60, 42 pixels)"
if [ "$(move_requests)" = 1 ]; then
  pass "the drag is the window manager's one move"
else
  fail "the drag asked the window manager for $(move_requests) moves in all"
fi

# VERIFY INTEGRITY waits out the double-click time, which slow frames stretch to most of a second:
# the click shows at once, the slot pressed in its accent. Without an install the verify is then
# refused, which is no dispatch: slot 05 does not become the active slot.
slot05_top=$((166 + 59 * 4))
slot05() { probe slot "$slot05_top"; }
xdo mousemove --window "$window" 184 $((slot05_top + 26)) sleep 0.2 \
  mousemove --window "$window" 188 $((slot05_top + 26)) sleep 1.5
rest="$(slot05 | cut -d' ' -f1)"
xdo click 1
pressed() { [ "$(slot05 | cut -d' ' -f1)" -gt $((${rest:-999} + 20)) ]; }
not_pressed() { ! pressed; }
if wait_for 5 pressed; then
  pass "on slow frames, VERIFY INTEGRITY shows its click at once, pressed"
else
  fail "on slow frames, VERIFY INTEGRITY showed no pressed look (fill $(slot05), at rest $rest)"
fi
wait_for 10 not_pressed
xdo mousemove --window "$window" 700 300
sleep 1.5
if [ "$(slot05 | cut -d' ' -f2)" -lt 10 ]; then
  pass "VERIFY INTEGRITY refused without an install is not the active slot"
else
  fail "VERIFY INTEGRITY refused without an install became the active slot ($(slot05))"
fi
click $((1040 - 24)) "$buttons_y"
expect_launcher_end 60 "the slow launcher's close button ends it" "the slow launcher did not end"

tally_end
