#!/usr/bin/env bash
# The release answers' table through WinHTTP under Wine, answered by the Linux tests' local forge
# over HTTPS with certificate checks on, its authority in the current user's Root store.
#
#   answer_cases_test.sh WIN32_HTTP_TESTS.exe TRUST_CA.exe FORGE_SERVER.py
set -uo pipefail
tests="$1" trust_ca="$2" forge_server="$3"
source "$(dirname "$0")/wine_session.sh"
wine_session_start

forge="$WINE_SESSION_DIR/forge"
mkdir -p "$forge/www"
start_local_server port "$forge/port" /usr/bin/python3 "$forge_server" "$forge" --name localhost
if [ -z "$port" ]; then
  echo "FAILED: the forge did not start"
  exit 1
fi
# Nothing may leave loopback, whatever the machine's proxy settings say.
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY
openssl x509 -in "$forge/ca.pem" -outform DER -out "$forge/ca.der"
if ! wine "$trust_ca" "$(winpath "$forge/ca.der")"; then
  echo "FAILED: the Root store refused the authority"
  exit 1
fi
# WinHTTP checks the certificate against the host name of the URL: the forge's carries localhost.
export VNR_TEST_FORGE_URL="https://localhost:$port"
export VNR_TEST_FORGE_WWW="$(winpath "$forge/www")"
wine "$tests"
