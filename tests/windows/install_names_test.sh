#!/usr/bin/env bash
# Install folders named as Windows players and scripts name them, under Wine: each one installed
# with "--install", checked with "--verify" and started with "--play", must hold the game files of
# the Linux install of the same discs, and the carried programs (the image tool the install runs,
# the game "--play" starts) must have worked in it. A name outside the ANSI code page reaches a
# program that reads its arguments in that code page as "?", so its files are never found.
#
#   install_names_test.sh LAUNCHER.exe CABINET.dll IMAGE_TOOL.exe LINUX_TOOLS_DIR LINUX_LAUNCHER
set -uo pipefail
launcher="$1" cabinet="$2" image_tool="$3" tools="$4" linux_launcher="$5"
source "$(dirname "$0")/wine_session.sh"
source "$(dirname "$0")/demo_install.sh"
wine_session_start

launcher_in_bin "$launcher" "$cabinet" "$tools"
make_demo_and_linux_install "$tools" "$linux_launcher" || exit 1
digests "$linux_install" >"$WINE_SESSION_DIR/linux.sums"
temp="$WINEPREFIX/drive_c/users/$(id -un)/Temp"

# Five folders of 38 characters: the game's files lie past the 260 units of MAX_PATH, the folder
# itself below them, since Windows starts no program, and gives no working folder, past MAX_PATH.
long_name="Vantrel Recomp with a long folder name"
long_path="Games/$long_name/$long_name/$long_name/$long_name/$long_name"

# Each case: a label, the install folder below the session folder, and how the Windows path is
# written ("\" as Windows writes it, "/" as scripts and other systems do).
cases=(
  "ASCII|Games/Vantrel Recomp|\\"
  "inside the ANSI code page|Games/Spiel ü|\\"
  "outside the ANSI code page|Games/Игра|\\"
  "mixed scripts|Games/Spiel ü 日本|\\"
  "forward slashes|Games/Slashed/Vantrel|/"
  "a long path|$long_path|\\"
)

# The Windows path of a Linux path, with the separator asked for.
winpath_as() {
  local path
  path="$(winpath "$1")"
  [ "$2" = / ] && path="${path//\\//}"
  printf '%s' "$path"
}

for entry in "${cases[@]}"; do
  IFS='|' read -r label folder slash <<<"$entry"
  install="$WINE_SESSION_DIR/$folder"
  dir="$(winpath_as "$install" "$slash")"
  out="$(wine "$bin/vantrel-launcher.exe" --install --no-shortcuts \
    "--disc1=$(winpath_as "$discs/disc1.iso" "$slash")" \
    "--disc2=$(winpath_as "$discs/disc2.iso" "$slash")" \
    "--tu=$(winpath_as "$discs/tu00000005_00000000" "$slash")" "--dir=$dir" 2>/dev/null)"
  rc=$?
  if [ "$rc" -eq 0 ] && [ "$(tail -n 1 <<<"$out")" = "DONE Installed to $dir." ] &&
     { [ "$label" != "a long path" ] || find "$install" | awk 'length > 260 { f = 1 } END { exit !f }'; } &&
     [ "$(digests "$install")" = "$(cat "$WINE_SESSION_DIR/linux.sums")" ]; then
    pass "$label: installs the Linux install's game files"
  else
    fail "$label: install exit $rc, output ends: $(tail -n 2 <<<"$out")"
    continue
  fi
  left="$(find "$temp" -type f 2>/dev/null)"
  [ -z "$left" ] && pass "$label: no file left in the temporary folder" ||
    fail "$label: left in the temporary folder: $left"

  out="$(wine "$bin/vantrel-launcher.exe" --verify "--dir=$dir" 2>/dev/null)"
  rc=$?
  if [ "$rc" -eq 0 ] && [ "$(tail -n 1 <<<"$out")" = "DONE The install is complete." ]; then
    pass "$label: verifies"
  else
    fail "$label: verify exit $rc, output ends: $(tail -n 2 <<<"$out")"
  fi

  # The game writes its log in its own folder once it has checked the image there; the wait for
  # the log's last line is bounded.
  wine "$bin/vantrel-launcher.exe" --play "--dir=$dir" >/dev/null 2>&1
  rc=$?
  for _ in $(seq 1 300); do
    grep -q "^settings: " "$install/vantrel.log" 2>/dev/null && break
    sleep 0.1
  done
  log="$(tr -d '\r' <"$install/vantrel.log" 2>/dev/null)"
  if [ "$rc" -eq 0 ] && grep -qxF "folder: $(winpath "$install")" <<<"$log" &&
     grep -qx "game image: present, digest matches" <<<"$log"; then
    pass "$label: the game starts in its folder and finds its image"
  else
    fail "$label: play exit $rc, log: $log"
  fi
done

# A user whose profile is named outside the code page: the launcher started without arguments
# reads "SkipLauncher" from the settings there and starts the registered install's game (without a
# display it could open no window), and the game reads the same settings file.
profile="C:\\users\\Игра 日本\\AppData\\Local"
settings="$WINEPREFIX/drive_c/users/Игра 日本/AppData/Local/VantrelRecomp/settings.ini"
mkdir -p "$(dirname "$settings")"
printf '[Launcher]\r\nSkipLauncher=1\r\n[Video]\r\nWidth=1280\r\n' >"$settings"
for key in 'User Shell Folders' 'Shell Folders'; do
  wine reg add "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\$key" \
    /v 'Local AppData' /d "$profile" /f >/dev/null 2>&1
done
wine reg add 'HKCU\Environment' /v LOCALAPPDATA /d "$profile" /f >/dev/null 2>&1
wine_server_end
install="$WINE_SESSION_DIR/$long_path"  # the last install, which the registry names
rm -f "$install/vantrel.log"
wine "$bin/vantrel-launcher.exe" >/dev/null 2>&1
rc=$?
for _ in $(seq 1 300); do
  grep -q "Video.Width" "$install/vantrel.log" 2>/dev/null && break
  sleep 0.1
done
log="$(tr -d '\r' <"$install/vantrel.log" 2>/dev/null)"
if [ "$rc" -eq 0 ] && grep -qxF "settings: $profile\\VantrelRecomp\\settings.ini" <<<"$log" &&
   grep -qx "  Video.Width = 1280" <<<"$log"; then
  pass "a profile named outside the code page: its settings start the game, which reads them"
else
  fail "a profile named outside the code page: exit $rc, log: $log"
fi

# The image tool started by hand with such paths, as the install starts it.
work="$WINE_SESSION_DIR/Werkzeug Игра 日本"
mkdir -p "$work"
"$tools/vnr-testdata" xex --out "$work/default.xex" --patch-out "$work/default.xexp"
wine "$image_tool" "$(winpath "$work/default.xex")" --patch "$(winpath "$work/default.xexp")" \
  --out-img "$(winpath "$work/default.img")" --out-header "$(winpath "$work/default.xexhdr")" \
  2>/dev/null
rc=$?
if [ "$rc" -eq 0 ] && [ -s "$work/default.img" ] && [ -s "$work/default.xexhdr" ]; then
  pass "the image tool builds the image in a folder named outside the code page"
else
  fail "the image tool in a folder named outside the code page: exit $rc"
fi

tally_end
