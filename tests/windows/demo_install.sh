# Sourced by the Windows install tests, after wine_session_start: what both need to install the
# demo discs with the Windows program and to compare the result with a Linux install.

# use_cabinet_double BIN CABINET.dll LINUX_TOOLS_DIR: the programs under test run from BIN with the
# test-only cabinet.dll beside them (Wine takes a native DLL that an override names from the
# program's folder first), and its LZMS blocks are decoded by vnr-lzms-server on the Linux side.
use_cabinet_double() {
  local bin="$1" cabinet="$2" tools="$3"
  mkdir -p "$bin"
  cp "$cabinet" "$bin/cabinet.dll"
  export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;cabinet=n,b"
  start_local_server VNR_LZMS_PORT "$WINE_SESSION_DIR/lzms-port" \
    "$tools/vnr-lzms-server" "$WINE_SESSION_DIR/lzms-port"
  export VNR_LZMS_PORT
}

# launcher_in_bin LAUNCHER.exe CABINET.dll LINUX_TOOLS_DIR: sets bin to the session's folder of the
# programs under test, holding the launcher as vantrel-launcher.exe and the cabinet double.
launcher_in_bin() {
  bin="$WINE_SESSION_DIR/bin"
  use_cabinet_double "$bin" "$2" "$3"
  cp "$1" "$bin/vantrel-launcher.exe"
}

# make_demo LINUX_TOOLS_DIR FOLDER FILES: the generator's smallest demo discs (64 MiB, two HD
# packages) with FILES game files in FOLDER; false, having said so, when it made none.
make_demo() {
  "$1/vnr-testdata" demo --out "$2" --size-mib 64 --files "$3" --hd-packages 2 >/dev/null ||
    { fail "the generator made no demo discs"; return 1; }
}

# make_demo_and_linux_install LINUX_TOOLS_DIR LINUX_LAUNCHER: the generator's smallest demo
# (64 MiB of discs) in $discs, and the Linux launcher's install of it in $linux_install, the
# reference the Windows install is compared with. False when the generator made no discs.
make_demo_and_linux_install() {
  local tools="$1" linux_launcher="$2"
  discs="$WINE_SESSION_DIR/discs"
  make_demo "$tools" "$discs" 400 || return 1
  linux_install="$WINE_SESSION_DIR/linux/Vantrel Recomp"
  # A temporary folder of its own: the install writes its image tool there under a fixed name,
  # and another test's install running beside this one would be writing or running the same file.
  mkdir -p "$WINE_SESSION_DIR/linux-tmp"
  HOME="$WINE_SESSION_DIR/linux-home" TMPDIR="$WINE_SESSION_DIR/linux-tmp" XDG_DATA_HOME= \
    XDG_CONFIG_HOME= \
    "$linux_launcher" --install --disc1 "$discs/disc1.iso" --disc2 "$discs/disc2.iso" \
    --tu "$discs/tu00000005_00000000" --dir "$linux_install" >"$WINE_SESSION_DIR/linux.out" 2>&1 ||
    fail "the Linux install failed: $(tail -n 3 "$WINE_SESSION_DIR/linux.out")"
}

# expect_verified PROGRAM.exe INSTALL: passes "verify" when the program's --verify finds the
# install complete.
expect_verified() {
  local out
  out="$(wine "$1" --verify "--dir=$(winpath "$2")" 2>/dev/null | tr -d '\r')"
  if [ "$(tail -n 1 <<<"$out")" = "DONE The install is complete." ]; then
    pass "verify"
  else
    fail "verify: $(tail -n 3 <<<"$out")"
  fi
}
