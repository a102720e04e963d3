#!/usr/bin/env bash
# The README's list of the DLLs the Windows program imports is the program's import table: a DLL
# added to the link (or dropped from it) must be named there, where players and packagers read it.
#
#   imports_test.sh README.md LAUNCHER.exe OBJDUMP
set -uo pipefail
readme="$1" launcher="$2" objdump="$3"

# The list in the README's parentheses after "imports only DLLs that come with", up to its ";".
listed="$(tr '\n' ' ' <"$readme" | grep -o 'imports only DLLs that come with [^(]*([^;)]*' |
  sed 's/.*(//' | tr ',' '\n' | tr -d ' ' | tr '[:upper:]' '[:lower:]' | sort)"
imported="$("$objdump" -p "$launcher" | sed -n 's/^[[:space:]]*DLL Name: //p' |
  sed 's/\.dll$//I' | tr '[:upper:]' '[:lower:]' | sort -u)"
if [ -z "$listed" ]; then
  echo "FAILED: the README names no list of imported DLLs"
  exit 1
fi
if [ "$listed" != "$imported" ]; then
  echo "FAILED: the README's DLLs and the program's imports differ (< README, > program):"
  diff <(echo "$listed") <(echo "$imported")
  exit 1
fi
echo "ok: the README names each of the $(wc -l <<<"$imported") imported DLLs"
