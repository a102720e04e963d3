#!/usr/bin/env bash
# The Windows program ended by TerminateProcess (taskkill /F) under Wine at the steps of a
# reinstall, as a crash or a power cut would end it, then "--verify": the earlier install or the
# new one, whole, and nothing of the run's own left; and a second writer refused beside a first
# (LockFileEx), which then ends whole; two installs into two folders at once. The same cases as
# the Linux build's table, fewer of them.
#
#   hard_stop_test.sh LAUNCHER.exe CABINET.dll LINUX_TOOLS_DIR
set -uo pipefail
launcher="$1" cabinet="$2" tools="$3"
source "$(dirname "$0")/wine_session.sh"
source "$(dirname "$0")/demo_install.sh"
wine_session_start

launcher_in_bin "$launcher" "$cabinet" "$tools"
# The earlier install's discs, and newer ones with more files: a mixture of the two shows.
earlier_discs="$WINE_SESSION_DIR/earlier-discs" discs="$WINE_SESSION_DIR/discs"
make_demo "$tools" "$earlier_discs" 300 && make_demo "$tools" "$discs" 400 || { tally_end; exit 1; }
temp="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/Temp"

install_into() {  # install_into FOLDER [DISCS]: the discs into a data folder, the output to stdout
  local from="${2:-$discs}"
  wine "$bin/vantrel-launcher.exe" --install "--disc1=$(winpath "$from/disc1.iso")" \
    "--disc2=$(winpath "$from/disc2.iso")" "--tu=$(winpath "$from/tu00000005_00000000")" \
    "--data=$(winpath "$1")" 2>/dev/null
}
# Every name below a folder with its digest (folders as such), to tell one whole tree from another.
tree() { (cd "$1" && find . -mindepth 1 | sort | while read -r name; do
  if [ -d "$name" ]; then echo "$name/"; else echo "$name $(sha256sum <"$name" | cut -c1-64)"; fi
done); }
no_private_files() {  # no_private_files FOLDER: no journal in it, no run folder in the temp folder
  [ ! -e "$1/.vnr-journal" ] && [ -z "$(find "$temp" -maxdepth 1 -name 'vnr-run-*' 2>/dev/null)" ]
}

# parked_install FOLDER STEP: an install into FOLDER started in the background, waiting at STEP;
# sets parked_job (the shell's job) and parked_pid (the Windows process number) once it waits.
parked_install() {
  park="$WINE_SESSION_DIR/parked"
  rm -f "$park"
  VNR_TEST_PARK_AT="$2" VNR_TEST_PARK_FILE="$(winpath "$park")" install_into "$1" >/dev/null &
  parked_job=$!
  parked_pid=""
  for _ in $(seq 1 2400); do
    [ -s "$park" ] && { parked_pid="$(cut -d' ' -f2 <"$park" | tr -d '\r\n')"; return 0; }
    kill -0 "$parked_job" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}

earlier="$WINE_SESSION_DIR/earlier"
install_into "$earlier" "$earlier_discs" >/dev/null || fail "the earlier install"
tree "$earlier" >"$WINE_SESSION_DIR/earlier.tree"
cp -a "$earlier" "$WINE_SESSION_DIR/newer"
install_into "$WINE_SESSION_DIR/newer" >/dev/null || fail "the reference reinstall"
tree "$WINE_SESSION_DIR/newer" >"$WINE_SESSION_DIR/newer.tree"

dir="$WINE_SESSION_DIR/Vantrel Recomp"
# step, then what the next verify finds: the earlier install, or the new one
for point in "moved-aside#1 earlier" "copied#50 earlier" "program-written earlier" \
             "committed newer" "original-dropped#5 newer"; do
  step="${point% *}" expected="${point#* }"
  rm -rf "$dir"
  cp -a "$earlier" "$dir"
  if ! parked_install "$dir" "$step"; then
    fail "$step: the install did not reach the step"
    continue
  fi
  wine taskkill /F /PID "$parked_pid" >/dev/null 2>&1
  wait "$parked_job"
  out="$(wine "$bin/vantrel-launcher.exe" --verify "--dir=$(winpath "$dir")" 2>/dev/null | tr -d '\r')"
  if [ "$(tree "$dir")" = "$(cat "$WINE_SESSION_DIR/$expected.tree")" ] &&
     [ "$(tail -n 1 <<<"$out")" = "DONE The install is complete." ] && no_private_files "$dir"; then
    pass "killed at $step: verify finds the $expected install whole"
  else
    fail "killed at $step: verify said $(tr '\n' '|' <<<"$out"); tree: $(diff <(tree "$dir") "$WINE_SESSION_DIR/$expected.tree" | head -n 4 | tr '\n' '|')"
  fi
done

# Two writers in one folder: the second is refused at once, the first ends whole.
rm -rf "$dir"
cp -a "$earlier" "$dir"
if parked_install "$dir" "copied#50"; then
  out="$(install_into "$dir" | tr -d '\r')"
  if grep -qF "Another install or update is running in $(winpath "$dir"): wait for it to end, then try again." <<<"$out"; then
    pass "a second install beside the first is refused"
  else
    fail "the second install: $(tail -n 3 <<<"$out")"
  fi
  rm -f "$park"
  wait "$parked_job"
  rc=$?
  if [ "$rc" -eq 0 ] && [ "$(tree "$dir")" = "$(cat "$WINE_SESSION_DIR/newer.tree")" ] &&
     no_private_files "$dir"; then
    pass "the first install then ends whole"
  else
    fail "the first install: exit $rc"
  fi
else
  fail "the first install did not reach its step"
fi

# Two installs into two folders at once: each keeps to its own temporary folder, and the second
# sweeps nothing of the first's.
rm -rf "$dir" "$WINE_SESSION_DIR/other"
if parked_install "$dir" "image-built"; then
  install_into "$WINE_SESSION_DIR/other" >/dev/null
  rc=$?
  rm -f "$park"
  wait "$parked_job"
  first=$?
  if [ "$rc" -eq 0 ] && [ "$first" -eq 0 ] && no_private_files "$dir" &&
     [ "$(tree "$dir")" = "$(tree "$WINE_SESSION_DIR/other")" ]; then
    pass "two installs into two folders at once both end whole"
  else
    fail "two installs at once: exits $first and $rc"
  fi
else
  fail "the first of two installs did not reach its step"
fi

tally_end
