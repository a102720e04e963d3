# Sourced by the Windows window tests, after wine_session_start, with "display" (the virtual
# display) and "here" (this folder) set: the launcher's window found, waited for, read through
# window_probe.py and driven through xdotool as a user would, its end checked, and its
# screenshots compared with the Linux launcher's.

# start_launcher LAUNCHER.exe [VARIABLE=VALUE...]: runs the launcher's window at 1040x660 on the
# display, with no release server (a closed port), its output in the session folder.
launcher_pid=""
start_launcher() {
  local program="$1"
  shift
  env DISPLAY="$display" VNR_LAUNCHER_SIZE=1040x660 VNR_UPDATE_API=https://127.0.0.1:9/latest \
    "$@" wine "$program" --window >"$WINE_SESSION_DIR/window.out" 2>&1 &
  launcher_pid=$!
  WINE_SESSION_SERVERS+=("$launcher_pid")
}

# wait_for SECONDS COMMAND...: polls until the command succeeds; fails when the time is up.
wait_for() {
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -ge "$end" ] && return 1
    sleep 0.3
  done
}
xdo() { DISPLAY="$display" xdotool "$@"; }
probe() { DISPLAY="$display" python3 "$here/window_probe.py" "$window" "$@"; }

# The launcher's own window: Wine makes other, unmapped or tiny, X windows beside it.
window=""
find_window() {
  local id
  for id in $(xdo search --onlyvisible --name '^Vantrel Recomp' 2>/dev/null); do
    if xdo getwindowgeometry "$id" 2>/dev/null | grep -q 'Geometry: 1040x660'; then
      window="$id"
      return 0
    fi
  done
  return 1
}
launcher_running() { kill -0 "$launcher_pid" 2>/dev/null; }
launcher_ended() { ! launcher_running; }
window_or_end() { find_window || ! launcher_running; }

# Waits for the launcher's window and its first drawn frame, and hands it the focus (which on a
# bare virtual display nobody else does).
await_window() {
  wait_for 120 window_or_end && [ -n "$window" ] || return 1
  xdo windowfocus --sync "$window"
  wait_for 60 probe drawn
}

# Pointer actions as the Linux window tests make them: from a step away, resting a moment, since
# ImGui lets a click through only to an item the last frame saw under the pointer.
click() {
  xdo mousemove --window "$window" $(($1 - 4)) "$2" sleep 0.2 \
    mousemove --window "$window" "$1" "$2" sleep 0.8 click 1 sleep 0.6
}

# The layout's rows: "browse X0 Y0 X1 Y1" four times, then "start X0 Y0 X1 Y1 BRIGHT".
layout=()
read_layout() {
  mapfile -t layout < <(probe layout 2>/dev/null)
  [ "${#layout[@]}" -eq 5 ] && [[ "${layout[4]}" == start* ]]
}
start_enabled() { read_layout && [ "$(cut -d' ' -f6 <<<"${layout[4]}")" -gt 40 ]; }
# The right end of a field's text, the field being left of its row's BROWSE.
text_end() {
  local row=(${layout[$1]})
  probe text-end $(((row[2] + row[4]) / 2)) 390 $((row[1] - 8))
}
# The field's text ends where it should once typed: past its start and still, two reads apart.
last_end=-1
text_settled() {
  local end
  end="$(text_end "$1")" || return 1
  if [ "$end" -gt 420 ] && [ "$end" = "$last_end" ]; then return 0; fi
  last_end="$end"
  return 1
}

# expect_launcher_end SECONDS WHAT NOT_ENDED: passes WHAT once the launcher has ended within SECONDS
# with exit code 0; fails with NOT_ENDED when it still runs then.
expect_launcher_end() {
  local seconds="$1" what="$2" not_ended="$3" rc
  if ! wait_for "$seconds" launcher_ended; then
    fail "$not_ended"
    return
  fi
  wait "$launcher_pid"
  rc=$?
  if [ "$rc" -eq 0 ]; then pass "$what"; else fail "the launcher ended with $rc"; fi
}

# compare_with_linux LINUX.bmp WINDOWS.bmp NAME LABEL: keeps both screenshots in the folder "shots"
# as linux-NAME.png and windows-NAME.png, and passes LABEL when they look alike as a person would
# see them side by side (compare_shots.py, 99% of the blocks close).
compare_with_linux() {
  local linux="$1" windows="$2" name="$3" label="$4" result
  mkdir -p "$shots"
  python3 "$here/../../scripts/bmp_to_png.py" "$linux" "$shots/linux-$name.png"
  python3 "$here/../../scripts/bmp_to_png.py" "$windows" "$shots/windows-$name.png"
  if result="$(python3 "$here/compare_shots.py" "$linux" "$windows" 0.99)"; then
    pass "$label: $result"
  else
    fail "$label: $result"
  fi
}
