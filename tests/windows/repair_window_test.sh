#!/usr/bin/env bash
# The Windows launcher's repair path under Wine, driven as a player would through xdotool: an
# install with one file lost, VERIFY INTEGRITY clicked, slot 02 then leading to the install panel,
# whose heading warns that the install is damaged, the discs typed in, REPAIR clicked; the lost
# file is back, the others untouched, and the verify passes. Runs on a virtual display of its own
# (xvfb-run around it).
#
#   repair_window_test.sh LAUNCHER.exe CABINET.dll LINUX_TOOLS_DIR
set -uo pipefail
launcher="$1" cabinet="$2" tools="$3"
here="$(cd "$(dirname "$0")" && pwd)"
display="${DISPLAY:?run under xvfb-run}"
source "$here/wine_session.sh"
source "$here/demo_install.sh"
source "$here/window_driving.sh"
wine_session_start

launcher_in_bin "$launcher" "$cabinet" "$tools"
discs="$WINE_SESSION_DIR/discs"
make_demo "$tools" "$discs" 400 || { tally_end; exit 1; }
paths=("$(winpath "$discs/disc1.iso")" "$(winpath "$discs/disc2.iso")"
       "$(winpath "$discs/tu00000005_00000000")")
install="$WINE_SESSION_DIR/Games/Vantrel Recomp"
wine "$bin/vantrel-launcher.exe" --install "--disc1=${paths[0]}" "--disc2=${paths[1]}" \
  "--tu=${paths[2]}" "--dir=$(winpath "$install")" --no-shortcuts >/dev/null 2>&1 ||
  { fail "the install"; tally_end; exit 1; }
lost="$install/$(cd "$install" && find game/data -type f | sort | head -n 1)"
kept="$install/$(cd "$install" && find game/data -type f | sort | sed -n 2p)"
lost_sum="$(sha256sum <"$lost")"
kept_node="$(stat -c %i "$kept")"
rm "$lost"
wine_server_end

# The deck at 1040x660: slot 02 and slot 05 in the middle of the deck's column.
slot02=(188 251) slot05=(188 428)
start_launcher "$bin/vantrel-launcher.exe"
if ! await_window; then
  fail "the launcher's window did not show: $(tail -n 5 "$WINE_SESSION_DIR/window.out" | tr "\n" "|")"
  tally_end
  exit
fi
click "${slot05[@]}"
# Until the verify has ended in a damaged install, slot 02 leads to the update panel.
install_panel() { click "${slot02[@]}" && read_layout; }
if ! wait_for 120 install_panel; then
  fail "after the failed verify, slot 02 did not lead to the install panel"
  tally_end
  exit
fi
pass "a failed verify leads to the install panel"
heading_warns() { [ "$(probe heading-amber 2>/dev/null || echo 0)" -gt 150 ]; }
if wait_for 30 heading_warns; then
  pass "the panel's heading says the install is damaged"
else
  fail "after the failed verify the heading does not warn ($(probe heading-amber) amber pixels)"
fi
for row in 0 1 2; do
  box=(${layout[$row]})
  click 490 $(((box[2] + box[4]) / 2))
  xdo type --delay 60 "${paths[$row]}"
  last_end=-1
  wait_for 30 text_settled "$row" || fail "row $row: the typed path did not show in its field"
done
if ! wait_for 60 start_enabled; then
  fail "REPAIR was not enabled with the discs given"
  tally_end
  exit
fi
start=(${layout[4]})
click $(((start[1] + start[3]) / 2)) $(((start[2] + start[4]) / 2))
# A repair that ended well takes the player back to the home screen, as an install does.
repaired() { [ -f "$lost" ] && ! read_layout; }
if wait_for 240 repaired; then
  pass "REPAIR wrote the lost file again and ended"
else
  fail "the repair did not end ($([ -f "$lost" ] && echo the file is back || echo the file is still lost))"
fi
click $((1040 - 24)) 23
expect_launcher_end 60 "the window closes" "the window did not close"

if [ "$(sha256sum <"$lost")" = "$lost_sum" ] && [ "$(stat -c %i "$kept")" = "$kept_node" ]; then
  pass "the lost file is back byte for byte, and a whole one was not written again"
else
  fail "the files after the repair are not as they were"
fi
expect_verified "$bin/vantrel-launcher.exe" "$install"

tally_end
