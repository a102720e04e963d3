#!/usr/bin/env bash
# A full install of the demo discs by the Windows program under Wine, then "--verify" and
# "--prepare" on it. The Windows program's Compression API calls are answered by the test-only
# cabinet.dll placed beside it (Wine's own cannot decompress LZMS), whose LZMS blocks are decoded
# by vnr-lzms-server on the Linux side. The installed game files must be byte for byte those of a
# Linux install of the same discs. GAME_PAYLOAD.bin is the stand-in game as the build packed it.
#
#   install_test.sh LAUNCHER.exe CABINET.dll PAYLOAD_CHECK.exe GAME_PAYLOAD.bin LINUX_TOOLS_DIR \
#                   LINUX_LAUNCHER
set -uo pipefail
launcher="$1" cabinet="$2" payload_check="$3" game="$4" tools="$5" linux_launcher="$6"
source "$(dirname "$0")/wine_session.sh"
source "$(dirname "$0")/demo_install.sh"
wine_session_start

check() {  # check NAME COMMAND...: passes when the command succeeds
  local name="$1"
  shift
  if "$@"; then pass "$name"; else fail "$name"; fi
}

launcher_in_bin "$launcher" "$cabinet" "$tools"
cp "$payload_check" "$bin/vnr-payload-check.exe"

# --- both payloads of the Windows build, through the Compression API calls ---------------------------
out="$(wine "$bin/vnr-payload-check.exe" 2>/dev/null)"
rc=$?
if [ "$rc" -eq 0 ] && [ "$(tail -n 1 <<<"$out")" = "payloads ok" ]; then
  pass "both payloads unpack to the digests recorded at build time"
else
  fail "payload check: exit $rc, output: $out"
fi

# --- the same discs installed on Linux and under Wine ----------------------------------------------
make_demo_and_linux_install "$tools" "$linux_launcher" || exit 1

install="$WINE_SESSION_DIR/Games/Vantrel Recomp"
dir="$(winpath "$install")"
wine "$bin/vantrel-launcher.exe" --install "--disc1=$(winpath "$discs/disc1.iso")" \
  "--disc2=$(winpath "$discs/disc2.iso")" --tu "$(winpath "$discs/tu00000005_00000000")" \
  --dir "$dir" >"$WINE_SESSION_DIR/wine.out" 2>/dev/null
rc=$?
if [ "$rc" -eq 0 ] && [ "$(tail -n 1 "$WINE_SESSION_DIR/wine.out")" = "DONE Installed to $dir." ]; then
  pass "install of the demo discs"
else
  fail "install: exit $rc, output ends: $(tail -n 5 "$WINE_SESSION_DIR/wine.out")"
fi
# The same lines as the Linux install's, once the Windows paths are written as Linux ones.
sed -e 's|Z:\\|/|g' -e 's|\\|/|g' "$WINE_SESSION_DIR/wine.out" |
  sed -e "s|$WINE_SESSION_DIR/Games/|$WINE_SESSION_DIR/linux/|g" >"$WINE_SESSION_DIR/wine.lines"
if cmp -s "$WINE_SESSION_DIR/linux.out" "$WINE_SESSION_DIR/wine.lines"; then
  pass "the install prints the Linux install's lines"
else
  fail "the install's lines differ: $(diff "$WINE_SESSION_DIR/linux.out" "$WINE_SESSION_DIR/wine.lines" | head -n 8)"
fi

digests "$linux_install" >"$WINE_SESSION_DIR/linux.sums"
digests "$install" >"$WINE_SESSION_DIR/wine.sums"
if [ -s "$WINE_SESSION_DIR/linux.sums" ] &&
   cmp -s "$WINE_SESSION_DIR/linux.sums" "$WINE_SESSION_DIR/wine.sums"; then
  pass "the game folder is the Linux install's, file for file ($(wc -l <"$WINE_SESSION_DIR/wine.sums") files)"
else
  fail "the game folders differ: $(diff "$WINE_SESSION_DIR/linux.sums" "$WINE_SESSION_DIR/wine.sums" | head -n 6)"
fi
check "the game executable is the Windows stand-in game as packed" cmp -s "$game" "$install/vantrel.exe"
check "launcher.exe is the program that installed" cmp -s "$launcher" "$install/launcher.exe"
check "the version record" test "$(cat "$install/version.txt" 2>/dev/null)" = "0.1.1"

registry="$(wine reg query 'HKCU\Software\VantrelRecomp' /v InstallLocation 2>/dev/null | tr -d '\r')"
if grep -qF "$dir" <<<"$registry"; then
  pass "the registry records the install folder"
else
  fail "registry: $registry"
fi
# The user's folders as Windows programs see them (Wine links the desktop to a Linux folder).
shortcut() { test -f "$WINEPREFIX/drive_c/users/$(id -un)/$1/Halcrest Vantrel (Recomp).lnk"; }
check "the desktop shortcut" shortcut Desktop
check "the Start-menu shortcut" shortcut "AppData/Roaming/Microsoft/Windows/Start Menu/Programs"

# --- verify and prepare on that install -----------------------------------------------------------
out="$(wine "$bin/vantrel-launcher.exe" --verify "--dir=$dir" 2>/dev/null)"
rc=$?
if [ "$rc" -eq 0 ] && [ "$(tail -n 1 <<<"$out")" = "DONE The install is complete." ] &&
   grep -q "default.img matches" <<<"$out"; then
  pass "verify"
else
  fail "verify: exit $rc, output: $out"
fi
out="$(wine "$bin/vantrel-launcher.exe" --prepare "--data=$dir" 2>/dev/null)"
rc=$?
if [ "$rc" -eq 0 ] && [ "$out" = "progress 1 Already set up" ]; then
  pass "prepare finds the install set up"
else
  fail "prepare: exit $rc, output: $out"
fi

# With no decoder behind the double, the first payload the install needs (the image tool) does not
# unpack: the install says so and leaves no folder behind.
broken="$WINE_SESSION_DIR/Games/Broken"
out="$(VNR_LZMS_PORT=1 wine "$bin/vantrel-launcher.exe" --install --no-shortcuts \
  "--disc1=$(winpath "$discs/disc1.iso")" "--disc2=$(winpath "$discs/disc2.iso")" \
  "--tu=$(winpath "$discs/tu00000005_00000000")" "--dir=$(winpath "$broken")" 2>/dev/null)"
rc=$?
if [ "$rc" -eq 1 ] && grep -q "^== Install failed$" <<<"$out" &&
   [ "$(tail -n 1 <<<"$out")" = "DONE Cannot write the image tool to the temporary folder." ] &&
   [ ! -e "$broken" ]; then
  pass "a payload that does not unpack fails the install and removes it"
else
  fail "install without a decoder: exit $rc, output ends: $(tail -n 3 <<<"$out")"
fi

# A data folder made ready from the discs: the same game, without the program's own files.
data="$WINE_SESSION_DIR/data"
out="$(wine "$bin/vantrel-launcher.exe" --prepare "--data=$(winpath "$data")" \
  "--disc1=$(winpath "$discs/disc1.iso")" "--disc2=$(winpath "$discs/disc2.iso")" \
  "--tu=$(winpath "$discs/tu00000005_00000000")" 2>/dev/null)"
rc=$?
if [ "$rc" -eq 0 ] && [ "$(tail -n 1 <<<"$out")" = "Installed to $(winpath "$data")." ] &&
   [ "$(digests "$data")" = "$(cat "$WINE_SESSION_DIR/linux.sums")" ] &&
   [ -f "$data/vantrel.exe" ] && [ ! -e "$data/launcher.exe" ]; then
  pass "prepare of a new data folder installs the game without the launcher"
else
  fail "prepare of a new data folder: exit $rc, output ends: $(tail -n 3 <<<"$out")"
fi

tally_end
