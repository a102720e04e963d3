#!/usr/bin/env bash
# The Windows launcher's update panel under Wine against the Linux tests' local forge, reached over
# HTTPS through WinHTTP with the forge's authority in the prefix's Root store: the panel beside the
# Linux launcher's for the same release, then its download button clicked, once with a setup that
# does not match the release's digest and once with one that does. The setup is a copy of the
# launcher itself: started without an install to update, it opens its own window.
# Runs on a virtual display of its own (xvfb-run around it).
#
#   update_panel_test.sh LAUNCHER.exe TRUST_CA.exe FORGE_SERVER.py LINUX_LAUNCHER SHOTS_FOLDER
#
# The two screenshots stay in SHOTS_FOLDER as linux-update-newer.png and windows-update-newer.png.
set -uo pipefail
launcher="$1" trust_ca="$2" forge_server="$3" linux_launcher="$4" shots="$5"
here="$(cd "$(dirname "$0")" && pwd)"
display="${DISPLAY:?run under xvfb-run}"
source "$here/wine_session.sh"
source "$here/window_driving.sh"
wine_session_start
# Nothing may leave loopback, whatever the machine's proxy settings say.
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY

forge="$WINE_SESSION_DIR/forge"
mkdir -p "$forge/www"
start_local_server port "$forge/port" /usr/bin/python3 "$forge_server" "$forge" --name localhost
if [ -z "$port" ]; then
  fail "the forge did not start"
  tally_end
  exit
fi
# WinHTTP checks the certificate against the host name of the URL: the forge's carries localhost.
url="https://localhost:$port"
openssl x509 -in "$forge/ca.pem" -outform DER -out "$forge/ca.der"
if ! wine "$trust_ca" "$(winpath "$forge/ca.der")"; then
  fail "the Root store refused the forge's authority"
  tally_end
  exit
fi
wine_server_end

# A release newer than this build, with notes over several lines; one answer publishes the digest
# of the setup it serves, the other a digest of something else.
cp "$launcher" "$forge/www/setup.exe"
digest="$(sha256sum "$forge/www/setup.exe" | cut -d' ' -f1)"
wrong="$(printf 'another program' | sha256sum | cut -d' ' -f1)"
release() {  # release DIGEST
  cat <<EOF
{"tag_name": "v0.2.0", "name": "Relay release",
 "body": "## Changes\\n- Faster install\\n- The globe turns smoother\\n- Fixed the log panel\\n- New readme",
 "assets": [
  {"name": "VantrelRecomp-Setup-0.2.0.exe", "digest": "sha256:$1",
   "browser_download_url": "$url/files/setup.exe"},
  {"name": "VantrelRecomp-Setup-0.2.0-linux-x86_64", "digest": "sha256:$1",
   "browser_download_url": "$url/files/setup.exe"}]}
EOF
}
release "$digest" >"$forge/www/latest.json"
release "$wrong" >"$forge/www/wrong-digest.json"

# --- the panel beside the Linux launcher's ---------------------------------------------------------
linux_home="$WINE_SESSION_DIR/linux-home"
mkdir -p "$linux_home"
common=(VNR_UPDATE_API="$url/files/latest.json" VNR_LAUNCHER_SIZE=1040x660 VNR_LAUNCHER_PANEL=update
        SDL_AUDIODRIVER=dummy DISPLAY="$display")
linux_shot="$WINE_SESSION_DIR/linux-update.bmp" windows_shot="$WINE_SESSION_DIR/windows-update.bmp"
env "${common[@]}" HOME="$linux_home" SSL_CERT_FILE="$forge/ca.pem" VNR_LAUNCHER_SHOT="$linux_shot" \
  "$linux_launcher" --window >/dev/null 2>&1
env "${common[@]}" VNR_LAUNCHER_SHOT="$(winpath "$windows_shot")" wine "$launcher" --window \
  >/dev/null 2>&1
if [ ! -f "$linux_shot" ] || [ ! -f "$windows_shot" ]; then
  fail "a launcher wrote no screenshot of the update panel"
else
  compare_with_linux "$linux_shot" "$windows_shot" update-newer \
    "the update panel with a newer release, beside the Linux launcher's"
fi

# --- the download ----------------------------------------------------------------------------------
download=()
# The panel's download button: the "start" line of the probe's layout.
download_shown() {
  local line
  line="$(probe layout 2>/dev/null | grep '^start' | head -n 1)"
  download=(${line#start })
  [ "${#download[@]}" -ge 4 ]
}
downloads_served() { grep -c '^/files/setup.exe' "$forge/requests.log" 2>/dev/null || true; }
# The downloaded setup, wherever the prefix's user has its temporary folder.
downloaded() {
  find "$WINEPREFIX/drive_c/users" -name 'VantrelRecomp-Setup-0.2.0.exe' 2>/dev/null | head -n 1
}
other_window() {
  local id
  for id in $(xdo search --onlyvisible --name '^Vantrel Recomp' 2>/dev/null); do
    [ "$id" != "$window" ] && return 0
  done
  return 1
}
click_download() {
  if ! await_window || ! wait_for 60 download_shown; then
    fail "$1: the update panel showed no download button"
    return 1
  fi
  click $(((download[0] + download[2]) / 2)) $(((download[1] + download[3]) / 2))
}

# A setup that is not what the release says it is never runs: the launcher stays, the file goes.
start_launcher "$launcher" VNR_LAUNCHER_PANEL=update VNR_UPDATE_API="$url/files/wrong-digest.json"
served_before="$(downloads_served)"
if click_download "wrong digest"; then
  served() { [ "$(downloads_served)" -gt "$served_before" ]; }
  if wait_for 60 served && sleep 5 && launcher_running && [ -z "$(downloaded)" ] && ! other_window; then
    pass "a setup that does not match the published digest is downloaded, removed and never started"
  else
    fail "wrong digest: running $(launcher_running && echo yes || echo no), \
file '$(downloaded)', served $(downloads_served)"
  fi
  click $((1040 - 24)) 23
  wait_for 60 launcher_ended || fail "wrong digest: the launcher did not close"
fi

# The setup the release vouches for is started and the launcher closes.
window=""
start_launcher "$launcher" VNR_LAUNCHER_PANEL=update VNR_UPDATE_API="$url/files/latest.json"
if click_download "matching digest"; then
  expect_launcher_end 90 "after the download the launcher closes" \
    "the launcher did not close after the download"
  setup="$(downloaded)"
  if [ -n "$setup" ] && cmp -s "$setup" "$forge/www/setup.exe"; then
    pass "the setup was written whole into the user's temporary folder"
  else
    fail "no whole setup in the temporary folder ('$setup')"
  fi
  if wait_for 120 other_window; then
    pass "the downloaded setup runs: its window opens"
  else
    fail "the downloaded setup's window did not open"
  fi
  # A running program's file cannot be removed on Windows: the setup stays while it runs, and the
  # next start of the launcher, whatever its mode, removes it.
  [ -n "$(downloaded)" ] && pass "the running setup keeps its file" || fail "the running setup's file is gone"
  wine_server_end
  wine "$launcher" --play "--dir=$(winpath "$WINE_SESSION_DIR/no install")" >/dev/null 2>&1
  if [ -z "$(downloaded)" ]; then
    pass "the next start of the launcher removes the setup from the temporary folder"
  else
    fail "the setup stayed in the temporary folder after the next start: $(downloaded)"
  fi
fi

tally_end
