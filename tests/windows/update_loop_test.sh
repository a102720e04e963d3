#!/usr/bin/env bash
# The update loop of the Windows program under Wine, as the Linux update loop test runs it: the
# demo discs installed by this build; the local forge publishes the next version, whose setup is
# this build's program linked with the next version; the installed "launcher.exe" offers it on its
# update panel, downloads it, checks its digest and starts it with "--update --dir"; the setup's
# window updates the install ("version.txt", the registry and "launcher.exe" say the next version,
# the game is untouched, "--verify" passes). The setup stays in the temporary folder while it runs
# (Windows removes no running program's file), and the next start of the launcher removes it.
# Runs on a virtual display of its own (xvfb-run around it).
#
#   update_loop_test.sh LAUNCHER.exe NEXT_LAUNCHER.exe NEXT_VERSION CABINET.dll TRUST_CA.exe \
#                       FORGE_SERVER.py LINUX_TOOLS_DIR LINUX_LAUNCHER
set -uo pipefail
launcher="$1" next="$2" next_version="$3" cabinet="$4" trust_ca="$5" forge_server="$6" tools="$7"
linux_launcher="$8"
here="$(cd "$(dirname "$0")" && pwd)"
display="${DISPLAY:?run under xvfb-run}"
source "$here/wine_session.sh"
source "$here/window_driving.sh"
source "$here/demo_install.sh"
wine_session_start
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY

forge="$WINE_SESSION_DIR/forge"
mkdir -p "$forge/www"
start_local_server port "$forge/port" /usr/bin/python3 "$forge_server" "$forge" --name localhost
url="https://localhost:$port"
openssl x509 -in "$forge/ca.pem" -outform DER -out "$forge/ca.der" 2>/dev/null
if [ -z "$port" ] || ! wine "$trust_ca" "$(winpath "$forge/ca.der")"; then
  fail "the forge did not start, or the Root store refused its authority"
  tally_end
  exit
fi

# --- an install made by this build -----------------------------------------------------------------
launcher_in_bin "$launcher" "$cabinet" "$tools"
make_demo_and_linux_install "$tools" "$linux_launcher" || exit 1
install="$WINE_SESSION_DIR/Games/Vantrel Recomp"
dir="$(winpath "$install")"
wine "$bin/vantrel-launcher.exe" --install --no-shortcuts "--disc1=$(winpath "$discs/disc1.iso")" \
  "--disc2=$(winpath "$discs/disc2.iso")" "--tu=$(winpath "$discs/tu00000005_00000000")" \
  "--dir=$dir" >/dev/null 2>&1 || fail "the install failed"
digests "$install" >"$WINE_SESSION_DIR/installed.sums"
# The setup runs from the temporary folder and unpacks the game there: the test's cabinet.dll goes
# beside it, and nothing else of the test does.
temp="$WINEPREFIX/drive_c/users/$(id -un)/Temp"
cp "$cabinet" "$temp/cabinet.dll"
wine_server_end

# --- the next version, published -------------------------------------------------------------------
cp "$next" "$forge/www/setup.exe"
digest="$(sha256sum "$forge/www/setup.exe" | cut -d' ' -f1)"
cat >"$forge/www/latest.json" <<EOF
{"tag_name": "v$next_version", "name": "Next", "body": "The next version.",
 "assets": [{"name": "VantrelRecomp-Setup-$next_version.exe", "digest": "sha256:$digest",
             "browser_download_url": "$url/files/setup.exe"}]}
EOF

# --- offered, downloaded and started by the installed launcher -------------------------------------
download=()
download_shown() {
  local line
  line="$(probe layout 2>/dev/null | grep '^start' | head -n 1)"
  download=(${line#start })
  [ "${#download[@]}" -ge 4 ]
}
setup_file() { find "$temp" -name "VantrelRecomp-Setup-$next_version.exe" 2>/dev/null | head -n 1; }
updated() { [ "$(cat "$install/version.txt" 2>/dev/null)" = "$next_version" ]; }
start_launcher "$install/launcher.exe" VNR_LAUNCHER_PANEL=update VNR_UPDATE_API="$url/files/latest.json"
if ! await_window || ! wait_for 60 download_shown; then
  fail "the installed launcher's update panel showed no download button"
  tally_end
  exit
fi
click $(((download[0] + download[2]) / 2)) $(((download[1] + download[3]) / 2))
expect_launcher_end 90 "after the download the installed launcher closes" \
  "the installed launcher did not close after the download"
if wait_for 120 updated; then
  pass "the setup updates the install: version.txt says $next_version"
else
  fail "the install was not updated: version.txt says '$(cat "$install/version.txt" 2>/dev/null)'"
fi
wait_for 30 cmp -s "$next" "$install/launcher.exe" &&
  pass "launcher.exe is the next version's program" || fail "launcher.exe was not replaced"
registry="$(wine reg query 'HKCU\Software\VantrelRecomp' /v Version 2>/dev/null | tr -d '\r')"
grep -q "$next_version" <<<"$registry" && pass "the registry says $next_version" ||
  fail "registry: $registry"
[ "$(digests "$install")" = "$(cat "$WINE_SESSION_DIR/installed.sums")" ] &&
  pass "the game files are untouched" || fail "the update changed the game files"
[ -n "$(setup_file)" ] && pass "the running setup keeps its file" ||
  fail "the running setup's file is gone"

# --- the setup closed, the launcher started again ----------------------------------------------------
wine_server_end
rm -f "$temp/cabinet.dll"
out="$(wine "$install/launcher.exe" --verify "--dir=$dir" 2>/dev/null)"
rc=$?
[ "$rc" -eq 0 ] && [ "$(tail -n 1 <<<"$out")" = "DONE The install is complete." ] &&
  pass "the updated install verifies" || fail "verify: exit $rc, output ends: $(tail -n 2 <<<"$out")"
left="$(find "$temp" -type f 2>/dev/null)"
[ -z "$left" ] && pass "no file is left in the temporary folder after the update" ||
  fail "left in the temporary folder: $left"

tally_end
