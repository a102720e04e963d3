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
  mkdir -p "$HOME"
  wineserver -p
  wine wineboot -i >/dev/null 2>&1
  trap wine_session_end EXIT
}

wine_session_end() {
  wineserver -k 2>/dev/null || true
  rm -rf "$WINE_SESSION_DIR"
}

# The Windows path (Z: is the Linux root) of a Linux path.
winpath() { printf 'Z:%s' "$(realpath -m "$1" | tr / '\\')"; }
