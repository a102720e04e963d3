#!/usr/bin/env bash
# The Windows launcher's install panel under Wine, driven as a user would through xdotool: the
# disc 1, disc 2 and title update paths and the install folder typed into their fields, BEGIN
# INSTALL clicked, the window closed once the footer names the install. The game folder it leaves
# must be the one a Linux command-line install of the same discs leaves, file for file. The
# Compression API calls go to the test-only cabinet.dll with vnr-lzms-server behind it, as in
# install_test.sh. Runs on a virtual display of its own (xvfb-run around it).
#
#   install_window_test.sh LAUNCHER.exe CABINET.dll LINUX_TOOLS_DIR LINUX_LAUNCHER
#
# Every step waits for what it should change, within a bound: under Wine on a loaded machine a
# frame can take a second or more.
set -uo pipefail
launcher="$1" cabinet="$2" tools="$3" linux_launcher="$4"
here="$(cd "$(dirname "$0")" && pwd)"
display="${DISPLAY:?run under xvfb-run}"
source "$here/wine_session.sh"
source "$here/demo_install.sh"
source "$here/window_driving.sh"
wine_session_start
wine_server_end

launcher_in_bin "$launcher" "$cabinet" "$tools"
make_demo_and_linux_install "$tools" "$linux_launcher" || exit 1

footer_names_install() { [ "$(probe footer-green 2>/dev/null)" -gt 60 ]; }

start_launcher "$bin/vantrel-launcher.exe" VNR_LAUNCHER_PANEL=install
if ! await_window; then
  fail "the launcher's window did not show (running: $(launcher_running && echo yes || echo no))"
  tally_end
  exit
fi
if ! wait_for 60 read_layout; then
  fail "the install panel did not show its four rows and its start button"
  tally_end
  exit
fi
pass "the install panel shows under Wine"

install="$WINE_SESSION_DIR/Games/Vantrel Recomp"
paths=("$(winpath "$discs/disc1.iso")" "$(winpath "$discs/disc2.iso")"
       "$(winpath "$discs/tu00000005_00000000")" "$(winpath "$install")")
typed=0
for row in 0 1 2 3; do
  box=(${layout[$row]})
  before="$(text_end "$row")"
  click 490 $(((box[2] + box[4]) / 2))
  # The install folder holds its default: all of it is selected, so the typing replaces it.
  [ "$row" -eq 3 ] && xdo key --delay 60 ctrl+a
  xdo type --delay 60 "${paths[$row]}"
  last_end=-1
  if wait_for 30 text_settled "$row" && [ "$(text_end "$row")" != "$before" ]; then
    typed=$((typed + 1))
  else
    fail "row $row: the typed path did not show in its field"
  fi
done
[ "$typed" -eq 4 ] && pass "the four paths typed into their fields show"

if ! wait_for 60 start_enabled; then
  fail "BEGIN INSTALL was not enabled with all four fields holding a path"
  tally_end
  exit
fi
start=(${layout[4]})
started=$SECONDS
click $(((start[1] + start[3]) / 2)) $(((start[2] + start[4]) / 2))
# Closing the window during an install cancels it: the window is closed only once the footer
# names the install (in green, instead of "NONE" in amber).
if wait_for 480 footer_names_install; then
  pass "the install from the panel ended, in $((SECONDS - started)) s"
else
  fail "the install did not end (version.txt $([ -f "$install/version.txt" ] && echo is || echo is not) there)"
fi
click $((1040 - 24)) 23
expect_launcher_end 60 "the window closes" "the window did not close"

digests "$linux_install" >"$WINE_SESSION_DIR/linux.sums"
digests "$install" >"$WINE_SESSION_DIR/wine.sums" 2>/dev/null
if [ -s "$WINE_SESSION_DIR/linux.sums" ] &&
   cmp -s "$WINE_SESSION_DIR/linux.sums" "$WINE_SESSION_DIR/wine.sums"; then
  pass "the game folder is the Linux install's, file for file ($(wc -l <"$WINE_SESSION_DIR/wine.sums") files)"
else
  fail "the game folders differ: $(diff "$WINE_SESSION_DIR/linux.sums" "$WINE_SESSION_DIR/wine.sums" | head -n 6)"
fi
if cmp -s "$launcher" "$install/launcher.exe" &&
   [ "$(cat "$install/version.txt" 2>/dev/null)" = "$(cat "$linux_install/version.txt")" ]; then
  pass "launcher.exe is the program that installed, with the version record"
else
  fail "launcher.exe or version.txt differs from the install's"
fi
expect_verified "$bin/vantrel-launcher.exe" "$install"

tally_end
