#!/usr/bin/env bash
# "--verify" and "--repair" of the Windows program under Wine on an install damaged in each way
# the Linux table damages one: the verify names the damage, the repair writes again only what is
# damaged, from the discs, and the install ends whole, the player's own file still there.
#
#   repair_test.sh LAUNCHER.exe CABINET.dll LINUX_TOOLS_DIR
set -uo pipefail
launcher="$1" cabinet="$2" tools="$3"
source "$(dirname "$0")/wine_session.sh"
source "$(dirname "$0")/demo_install.sh"
wine_session_start

launcher_in_bin "$launcher" "$cabinet" "$tools"
discs="$WINE_SESSION_DIR/discs"
make_demo "$tools" "$discs" 400 || { tally_end; exit 1; }
disc_options=("--disc1=$(winpath "$discs/disc1.iso")" "--disc2=$(winpath "$discs/disc2.iso")"
              "--tu=$(winpath "$discs/tu00000005_00000000")")
launch() { wine "$bin/vantrel-launcher.exe" "$@" 2>/dev/null | tr -d '\r'; }
tree() { (cd "$1" && find . -mindepth 1 -not -path './game/mods*' | sort | while read -r name; do
  if [ -d "$name" ]; then echo "$name/"; else echo "$name $(sha256sum <"$name" | cut -c1-64)"; fi
done); }

golden="$WINE_SESSION_DIR/golden"
launch --install "${disc_options[@]}" "--data=$(winpath "$golden")" >/dev/null ||
  { fail "the install"; tally_end; exit 1; }
tree "$golden" >"$WINE_SESSION_DIR/golden.tree"
level="$(cd "$golden" && find game/data -name '*.pak' | sort | sed -n 7p)"

flip() { printf '\x5a' | dd of="$1" bs=1 count=1 conv=notrunc status=none; }
dir="$WINE_SESSION_DIR/Vantrel Recomp"
# name | damage | the line the verify names it with ("" when the verify passes)
cases=(
  "a file missing|rm '$dir/$level'|Damaged: ${level//\//\\} (missing)"
  "a file cut short|truncate -s 10 '$dir/$level'|Damaged: ${level//\//\\} (wrong size)"
  "one byte flipped|flip '$dir/$level'|Damaged: ${level//\//\\} (wrong content)"
  "the image damaged|flip '$dir/game/default.img'|Damaged: game\\default.img (wrong content)"
  "a file the player added|mkdir -p '$dir/game/mods' && echo mod >'$dir/game/mods/mine.pak'|"
  "the list damaged|echo x >'$dir/vnr-manifest.txt'|The install's list of its files (vnr-manifest.txt) is damaged: install again from the discs."
  "the list missing|rm '$dir/vnr-manifest.txt'|"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name damage line <<<"$entry"
  rm -rf "$dir"
  cp -a "$golden" "$dir"
  eval "$damage"
  verify="$(launch --verify "--dir=$(winpath "$dir")")"
  if [ -n "$line" ] && ! grep -qxF "$line" <<<"$verify"; then
    fail "$name: the verify said $(tr '\n' '|' <<<"$verify")"
    continue
  fi
  repair="$(launch --repair "${disc_options[@]}" "--data=$(winpath "$dir")")"
  rc=$?
  after="$(launch --verify "--dir=$(winpath "$dir")")"
  if [ "$rc" -eq 0 ] && [ "$(tree "$dir")" = "$(cat "$WINE_SESSION_DIR/golden.tree")" ] &&
     [ "$(tail -n 1 <<<"$after")" = "DONE The install is complete." ] &&
     { [ "$name" != "a file the player added" ] || [ -f "$dir/game/mods/mine.pak" ]; }; then
    pass "$name: verified, repaired, whole again"
  else
    fail "$name: repair exit $rc, said $(tail -n 2 <<<"$repair" | tr '\n' '|'); tree: $(diff <(tree "$dir") "$WINE_SESSION_DIR/golden.tree" | head -n 4 | tr '\n' '|')"
  fi
done

# Soon after a verify, the repair takes the verify's word for every file no one wrote since, and
# still finds the one changed after it, though its size and modification time were put back.
rm -rf "$dir"
cp -a "$golden" "$dir"
sleep 3.2  # files written just before a check are not vouched for by it
launch --verify "--dir=$(winpath "$dir")" >/dev/null
touch -r "$dir/$level" "$WINE_SESSION_DIR/level.time"
flip "$dir/$level"
touch -r "$WINE_SESSION_DIR/level.time" "$dir/$level"
repair="$(launch --repair "${disc_options[@]}" "--data=$(winpath "$dir")")"
listed=$(($(wc -l <"$dir/vnr-manifest.txt") - 1))
if grep -qxF "$((listed - 1)) files found whole by a check in the last hour and unchanged since are not read again." <<<"$repair" &&
   grep -qxF "Damaged: ${level//\//\\} (wrong content)" <<<"$repair" &&
   [ "$(tree "$dir")" = "$(cat "$WINE_SESSION_DIR/golden.tree")" ]; then
  pass "a repair soon after a verify reads only the file changed since"
else
  fail "a repair soon after a verify said $(tr '\n' '|' <<<"$repair")"
fi

tally_end
