#!/usr/bin/env bash
# Ctrl+C in the console that a command-line install was started from, under Wine: the Windows
# program is a GUI program, which has no console of its own, so it hears the keys only through its
# parent's console. vnr-console-interrupt runs the install in its console and presses Ctrl+C once
# the install reports a step; the install must stop, say it was cancelled and leave no folder.
#
#   console_interrupt_test.sh LAUNCHER.exe CABINET.dll CONSOLE_INTERRUPT.exe LINUX_TOOLS_DIR \
#                             LINUX_LAUNCHER
set -uo pipefail
launcher="$1" cabinet="$2" interrupt="$3" tools="$4" linux_launcher="$5"
source "$(dirname "$0")/wine_session.sh"
source "$(dirname "$0")/demo_install.sh"
wine_session_start

launcher_in_bin "$launcher" "$cabinet" "$tools"
make_demo_and_linux_install "$tools" "$linux_launcher" || exit 1

# Each case: the line at whose start Ctrl+C is pressed, and the install folder.
cases=(
  "== Reading the discs|Games/Cancelled early"
  "== Building the game image|Games/Cancelled at the image"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r trigger folder <<<"$entry"
  install="$WINE_SESSION_DIR/$folder"
  out="$(wine "$interrupt" "$trigger" "Z:$(realpath "$bin/vantrel-launcher.exe" | tr / '\\')" \
    --install --no-shortcuts "--disc1=$(winpath "$discs/disc1.iso")" \
    "--disc2=$(winpath "$discs/disc2.iso")" "--tu=$(winpath "$discs/tu00000005_00000000")" \
    "--dir=$(winpath "$install")" 2>"$WINE_SESSION_DIR/interrupt.err")"
  rc=$?
  if [ "$rc" -eq 1 ] && grep -qx "== Install cancelled" <<<"$out" &&
     [ "$(tail -n 1 <<<"$out")" = "DONE Installation cancelled." ] && [ ! -e "$install" ]; then
    pass "Ctrl+C at \"$trigger\" cancels the install and removes it"
  else
    fail "Ctrl+C at \"$trigger\": exit $rc, folder $( [ -e "$install" ] && echo left || echo gone), output ends: $(tail -n 3 <<<"$out") $(cat "$WINE_SESSION_DIR/interrupt.err")"
  fi
done

tally_end
