#!/usr/bin/env bash
# "--check-update" of the Windows program under Wine, answered by the Linux tests' local forge over
# HTTPS through WinHTTP with certificate checks on: first with the forge's authority unknown to the
# prefix, then with it in the current user's Root store.
#
#   check_update_test.sh LAUNCHER.exe TRUST_CA.exe FORGE_SERVER.py
set -uo pipefail
launcher="$1" trust_ca="$2" forge_server="$3"
source "$(dirname "$0")/wine_session.sh"
wine_session_start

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
# Nothing may leave loopback, whatever the machine's proxy settings say.
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY

release() {  # release TAG ASSETS: the forge's latest-release answer
  printf '{"id": 42, "tag_name": "%s", "name": "Spring release", "body": "## Changes", ' "$1"
  printf '"draft": false, "assets": [%s]}\n' "$2"
}
asset() { printf '{"id": 1, "name": "%s", "size": 1000, "browser_download_url": "%s"}' "$1" "$2"; }
release "v0.1.2" "$(asset VantrelRecomp-Setup-0.1.2.zip https://f/z.zip), $(asset VantrelRecomp-Setup-0.1.2.exe https://f/s.exe)" \
  >"$forge/www/newer.json"
release "0.1.1" "" >"$forge/www/same.json"

# ask API: the line of one "--check-update" run against VNR_UPDATE_API=API, with its exit code.
ask() { VNR_UPDATE_API="$1" wine "$launcher" --check-update 2>/dev/null; }
newer="latest 0.1.2 (newer) asset https://f/s.exe"  # the answer to newer.json

# check NAME API CODE LINE: one "--check-update" run, its exit code and its line, and its end within
# 5 s of that line: a parent waits for the exit, not for the line. A run still there is ended.
check() {
  local name="$1" api="$2" code="$3" line="$4" out="$WINE_SESSION_DIR/check.out" pid got rc
  rm -f "$out"
  VNR_UPDATE_API="$api" wine "$launcher" --check-update >"$out" 2>/dev/null &
  pid=$!
  # The line comes within the answer's own limit (45 s), or the program ends without one.
  for _ in $(seq 1 600); do
    { [ -s "$out" ] || ! kill -0 "$pid" 2>/dev/null; } && break
    sleep 0.1
  done
  for _ in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    fail "$name: still running 5 s after its line '$(cat "$out")'"
    return
  fi
  wait "$pid"
  rc=$?
  got="$(cat "$out")"
  if [ "$rc" -eq "$code" ] && [ "$got" = "$line" ]; then
    pass "$name"
  else
    fail "$name: exit $rc (wanted $code), output '$got' (wanted '$line')"
  fi
}

# --- an authority the prefix does not know: no connection -----------------------------------------
check "an unknown authority is refused" "$url/files/newer.json" 1 \
  "check failed: no connection to the forge"

# --- the forge's authority trusted ------------------------------------------------------------------
openssl x509 -in "$forge/ca.pem" -outform DER -out "$forge/ca.der"
if wine "$trust_ca" "$(winpath "$forge/ca.der")"; then
  pass "the authority goes into the user's Root store"
else
  fail "the Root store refused the authority"
fi
# The checks below need the trust in force. Once, on a busy machine, every request of a run failed
# as if the authority were still unknown while the same run passed alone; so the first trusted
# answer is awaited (at most 30 s) before the checks, and a wait is said in the output.
first=""
for attempt in $(seq 1 30); do
  answer="$(ask "$url/files/newer.json")"
  [ -z "$first" ] && first="$answer"
  [ "$answer" = "$newer" ] && break
  sleep 1
done
if [ "$attempt" -gt 1 ]; then
  echo "note: the trusted forge answered at attempt $attempt; the first answer was '$first'"
fi
check "a newer release" "$url/files/newer.json" 0 "$newer"
check "up to date" "$url/files/same.json" 0 "latest 0.1.1 (not newer) asset "
check "no release published" "$url/status/404" 0 "no release published"
check "the forge fails" "$url/status/500" 1 "check failed: the forge answered 500"
check "a redirect to https is followed" "$url/redirect/files/newer.json" 0 "$newer"
# Wine's WinHTTP ends a redirect from https to http as a failed request; Windows' default policy
# hands back the redirect itself, which the program refuses in the same words.
check "a redirect to plain http is refused" "$url/redirect-http/files/newer.json" 1 \
  "check failed: no connection to the forge"
check "a plain http address is refused" "http://localhost:$port/files/newer.json" 1 \
  "check failed: refusing a plain http URL"

# --- answers at the size limit, taken or refused: each run ends right after its line --------------
# The release padded with blanks (JSON allows them) to exactly 1 MiB, and one byte more.
pad() {  # pad SIZE: newer.json's release followed by blanks up to SIZE bytes
  cat "$forge/www/newer.json"
  head -c $(($1 - $(stat -c %s "$forge/www/newer.json"))) /dev/zero | tr '\0' ' '
}
pad 1048576 >"$forge/www/mib.json"
pad 1048577 >"$forge/www/mib-and-a-byte.json"
too_large="check failed: the forge's answer is too large"
check "1 MiB with its length" "$url/files/mib.json" 0 "$newer"
check "1 MiB in chunks" "$url/chunked/mib.json" 0 "$newer"
check "1 MiB without a length" "$url/nolength/mib.json" 0 "$newer"
check "1 MiB, the connection kept open" "$url/keepalive/mib.json" 0 "$newer"
check "a byte more, announced" "$url/files/mib-and-a-byte.json" 1 "$too_large"
check "a byte more, in chunks" "$url/chunked/mib-and-a-byte.json" 1 "$too_large"
check "a byte more, without a length" "$url/nolength/mib-and-a-byte.json" 1 "$too_large"
check "an answer without end" "$url/endless/newer.json" 1 "$too_large"
# Each request carries the program's user agent and asks for JSON.
if grep -q $'^/files/same.json\tVantrelRecomp-Launcher/0.1.1\tapplication/json$' "$forge/requests.log"; then
  pass "user agent and accept header"
else
  fail "requests: $(cat "$forge/requests.log")"
fi

tally_end
