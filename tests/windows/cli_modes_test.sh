#!/usr/bin/env bash
# The Windows program's command-line modes under Wine: the usage lines and exit codes, a data
# folder that is already set up, starting the game, verifying an install, and the launcher mode
# answering without a window.
#
#   cli_modes_test.sh LAUNCHER.exe IMAGE_TOOL.exe STANDIN_GAME.exe LINUX_VNR_TESTDATA
set -uo pipefail
launcher="$1" image_tool="$2" game="$3" testdata="$4"
source "$(dirname "$0")/wine_session.sh"
wine_session_start


# expect NAME CODE OUTPUT -- ARGS...: runs the launcher, compares exit code and standard output.
expect() {
  local name="$1" code="$2" output="$3"
  shift 4
  local got rc
  got="$(wine "$launcher" "$@" 2>/dev/null)"
  rc=$?
  if [ "$rc" -eq "$code" ] && [ "$got" = "$output" ]; then
    pass "$name"
  else
    fail "$name: exit $rc (wanted $code), output '$got' (wanted '$output')"
  fi
}

# --- usage lines and exit codes ---------------------------------------------------------------------
expect "install without options" 2 "--install needs --disc1, --disc2, --tu and --dir" -- --install
expect "install without a folder" 2 "--install needs --disc1, --disc2, --tu and --dir" -- \
  --install --disc1=a --disc2=b --tu=c
expect "prepare without a folder" 2 "--prepare needs --data=<folder>" -- --prepare
expect "prepare without discs" 2 "--prepare needs --disc1, --disc2 and --tu" -- \
  --prepare "--data=$(winpath "$WINE_SESSION_DIR/empty")"
expect "play without an install" 2 "" -- --play "--dir=$(winpath "$WINE_SESSION_DIR/none")"
# One unknown argument opens the launcher window, which this build does not have yet.
expect "window mode without a window" 1 "" -- --unknown

# --- an install made by hand, with the Windows image tool and stand-in game -------------------------
install="$WINE_SESSION_DIR/install dir"
mkdir -p "$install/game/content_packages/00000002"
"$testdata" xex --out "$WINE_SESSION_DIR/default.xex" --patch-out "$WINE_SESSION_DIR/default.xexp"
cp "$WINE_SESSION_DIR/default.xex" "$install/game/default.xex"
wine "$image_tool" "$(winpath "$install/game/default.xex")" --patch \
  "$(winpath "$WINE_SESSION_DIR/default.xexp")" --out-img "$(winpath "$install/game/default.img")" \
  --out-header "$(winpath "$install/game/default.xexhdr")"
rc=$?
[ "$rc" -eq 0 ] && pass "image tool builds the image" || fail "image tool: exit $rc"
cp "$game" "$install/vantrel.exe"
printf 'sku:vantrel-usa|count:0,0\r\n_dvd.layout,0\r\n' >"$install/game/_dvd.layout"
printf '0.1.1\n' >"$install/version.txt"
dir="$(winpath "$install")"

expect "prepare finds the install set up" 0 "progress 1 Already set up" -- --prepare "--data=$dir"

verify_out="$(wine "$launcher" --verify "--dir=$dir" 2>/dev/null)"
rc=$?
if [ "$rc" -eq 0 ] && grep -q "default.img matches" <<<"$verify_out"; then
  pass "verify: the image from the Windows image tool has the expected digest"
else
  fail "verify: exit $rc, output: $verify_out"
fi

# --play starts the game and does not wait for it; the game's log shows that it ran in the
# install folder and found the image. The wait is for the log's last line, bounded.
rm -f "$install/vantrel.log"
wine "$launcher" --play "--dir=$dir" >/dev/null 2>&1
rc=$?
for _ in $(seq 1 300); do
  grep -q "^settings: " "$install/vantrel.log" 2>/dev/null && break
  sleep 0.1
done
if [ "$rc" -eq 0 ] && grep -q "game image: present, digest matches" "$install/vantrel.log" 2>/dev/null; then
  pass "play starts the game in the install folder"
else
  fail "play: exit $rc, log: $(cat "$install/vantrel.log" 2>/dev/null)"
fi

tally_end
