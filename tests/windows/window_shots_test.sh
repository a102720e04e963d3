#!/usr/bin/env bash
# The Windows launcher's window under Wine beside the Linux launcher's: the screenshot
# (VNR_LAUNCHER_SHOT, read back from the swap chain) of the home screen and of each panel at
# 1040x660, and of the video panel at UI scale 1.5, taken by both programs in the same state,
# compared as a person would see them side by side. Runs on a virtual display of its own
# (xvfb-run around it).
#
#   window_shots_test.sh LAUNCHER.exe LINUX_LAUNCHER SHOTS_FOLDER
#
# Both programs get the same fonts: the Linux one finds DejaVu through fontconfig, and Wine lists
# the machine's fonts in the registry's Fonts key (with their Z: paths) as Windows lists the fonts
# it has installed, where the Windows program looks. The shots stay in SHOTS_FOLDER as PNG files.
set -uo pipefail
launcher="$1" linux_launcher="$2" shots="$3"
here="$(cd "$(dirname "$0")" && pwd)"
display="${DISPLAY:?run under xvfb-run}"
if [ ! -x "$linux_launcher" ]; then
  echo "FAILED: no Linux launcher at $linux_launcher to compare with (build build/ first)"
  exit 1
fi
source "$here/wine_session.sh"
source "$here/window_driving.sh"
wine_session_start
wine_server_end
mkdir -p "$shots"


# Both see no install, no release (a closed port) and a home of their own.
common=(VNR_UPDATE_API=https://127.0.0.1:9/latest VNR_LAUNCHER_SIZE=1040x660 SDL_AUDIODRIVER=dummy)
linux_home="$WINE_SESSION_DIR/linux-home"
mkdir -p "$linux_home"

for panel in home install video controls update log readme; do
  linux_shot="$WINE_SESSION_DIR/linux-$panel.bmp"
  windows_shot="$WINE_SESSION_DIR/windows-$panel.bmp"
  env "${common[@]}" DISPLAY="$display" HOME="$linux_home" VNR_LAUNCHER_PANEL="$panel" \
    VNR_LAUNCHER_SHOT="$linux_shot" "$linux_launcher" --window >/dev/null 2>&1
  env "${common[@]}" DISPLAY="$display" VNR_LAUNCHER_PANEL="$panel" \
    VNR_LAUNCHER_SHOT="$(winpath "$windows_shot")" wine "$launcher" --window >/dev/null 2>&1
  rc=$?
  if [ "$rc" -ne 0 ] || [ ! -f "$windows_shot" ]; then
    fail "$panel: the Windows launcher wrote no screenshot (exit $rc)"
    continue
  fi
  compare_with_linux "$linux_shot" "$windows_shot" "$panel" "$panel"
done

# At UI scale 1.5 (144 DPI on Windows) in the smallest window the video panel scrolls, with its
# scroll bar beside BACK TO MAP and its MORE BELOW caret over a half-hidden row: the same picture.
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
wine_server_end
linux_shot="$WINE_SESSION_DIR/linux-video-scale15.bmp"
windows_shot="$WINE_SESSION_DIR/windows-video-scale15.bmp"
env "${common[@]}" DISPLAY="$display" HOME="$linux_home" VNR_LAUNCHER_PANEL=video \
  VNR_LAUNCHER_SIZE=1140x750 SDL_VIDEO_X11_SCALING_FACTOR=1.5 VNR_LAUNCHER_SHOT="$linux_shot" \
  "$linux_launcher" --window >/dev/null 2>&1
env "${common[@]}" DISPLAY="$display" VNR_LAUNCHER_PANEL=video VNR_LAUNCHER_SIZE=1140x750 \
  VNR_LAUNCHER_SHOT="$(winpath "$windows_shot")" wine "$launcher" --window >/dev/null 2>&1
if [ -f "$windows_shot" ]; then
  compare_with_linux "$linux_shot" "$windows_shot" video-scale15 "video at scale 1.5"
else
  fail "video at scale 1.5: the Windows launcher wrote no screenshot"
fi

tally_end
