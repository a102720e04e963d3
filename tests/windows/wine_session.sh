# Sourced by the Windows tests: a Wine of their own for one test run.
#
# Every run gets a private prefix and HOME (Wine's desktop folder is the Linux home, and its
# registry and profile live in the prefix), the menu builder is off (it would write launchers into
# the home's menus), crashes end the program instead of opening Wine's debugger, and the Wine
# server is started first and stopped at the end, so that no Wine service outlives the test or
# holds its output pipes open.
wine_session_start() {
  WINE_SESSION_DIR="$(mktemp -d "${TMPDIR:-/tmp}/vnr-wine.XXXXXX")"
  export WINEPREFIX="$WINE_SESSION_DIR/prefix"
  export HOME="$WINE_SESSION_DIR/home"
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="winemenubuilder.exe=d;winedbg.exe=d;mscoree=d;mshtml=d"
  export WINEARCH=win64
  unset DISPLAY WAYLAND_DISPLAY
  # The server needs the prefix's folder to exist before wineboot makes the prefix in it.
  mkdir -p "$HOME" "$WINEPREFIX"
  if ! wineserver -p; then
    echo "wine_session: the Wine server did not start" >&2
    rm -rf "$WINE_SESSION_DIR"
    exit 1
  fi
  wine wineboot -i >/dev/null 2>&1
  WINE_SESSION_SERVERS=()
  trap wine_session_end EXIT
}

wine_session_end() {
  local server
  for server in "${WINE_SESSION_SERVERS[@]}"; do kill "$server" 2>/dev/null; done
  wineserver -k 2>/dev/null || true
  rm -rf "$WINE_SESSION_DIR"
}

# Ends the session's Wine server and waits for it to be gone. The next Wine program starts a new
# one, and with it Wine's desktop process on the display that program has: the desktop keeps the
# display it was started with, which for the session's set-up was none.
wine_server_end() {
  wineserver -k
  wineserver -w
}

# start_local_server VARIABLE PORT_FILE COMMAND...: runs a Linux server beside Wine for the
# session's length, waits for the port it writes to PORT_FILE and sets VARIABLE to it (empty when
# none came). The forge makes its certificates first (three runs of openssl), which a machine
# busy with other tests' Wine prefixes can slow down: the wait is a minute, cut short when the
# server ends. Not for a command substitution: the server must stay this shell's.
start_local_server() {
  local variable="$1" port_file="$2" server
  shift 2
  "$@" &
  server=$!
  WINE_SESSION_SERVERS+=("$server")
  for _ in $(seq 1 1200); do
    [ -s "$port_file" ] && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.05
  done
  printf -v "$variable" '%s' "$(cat "$port_file" 2>/dev/null)"
}

# The tests' tally: pass NAME, fail WHY, and tally_end last, whose status is the test's.
passed=0 failed=0
pass() { passed=$((passed + 1)); echo "ok: $1"; }
fail() { failed=$((failed + 1)); echo "FAILED: $1"; }
tally_end() {
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}

# Every file of an install's game folder, with its digest, in one sorted list.
digests() { (cd "$1/game" && find . -type f -print0 | sort -z | xargs -0 sha256sum); }

# The Windows path (Z: is the Linux root) of a Linux path.
winpath() { printf 'Z:%s' "$(realpath -m "$1" | tr / '\\')"; }
