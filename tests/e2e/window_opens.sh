#!/usr/bin/env bash
# The client opens its window on a real X server and closes cleanly on SIGTERM, even with the login form open;
# it registers with the desktop only when asked to (--register-desktop).
set -euo pipefail
bin="$1"
[ -n "${DISPLAY:-}" ] || { echo "no DISPLAY: run under scripts/services.sh"; exit 1; }
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export AULORA_CONFIG_DIR="$home/config" AULORA_DATA_DIR="$home/data" XDG_DATA_HOME="$home/share" XDG_CONFIG_HOME="$home/xdg"
"$bin/aulora" &
pid=$!
if ! timeout 20 xdotool search --sync --name "^Aulora Live Virtual Room$" >/dev/null; then
    kill $pid 2>/dev/null; echo "window did not appear"; exit 1
fi
timeout 20 xdotool search --sync --name "^Aulora Live - Sign In$" >/dev/null || { kill $pid; echo "no login form"; exit 1; }
kill -TERM $pid
wait $pid
[ -f "$home/data/Version7.ini" ]
# A binary in a build tree is not installed: it never makes itself the desktop's handler.
[ ! -e "$home/share/applications/aulora-live.desktop" ] || { echo "a build binary registered itself"; exit 1; }
[ ! -e "$home/xdg/mimeapps.list" ] || { echo "a build binary changed the default handlers"; exit 1; }
# Registering it is the user's explicit choice; the entry is the program's own, with its icon and a play action.
"$bin/aulora" --register-desktop >/dev/null
entry="$home/share/applications/aulora-live.desktop"
grep -q "x-scheme-handler/aur7join" "$entry"
grep -qx "GenericName=Virtual Classroom Client" "$entry"
grep -qx "Icon=aulora-live" "$entry"
grep -qx "Name=Play Session" "$entry"
! grep -q "^Comment=Play Session" "$entry"
[ -s "$home/share/icons/hicolor/48x48/apps/aulora-live.png" ]
grep -q "Aulora Live 7 Recorded Session" "$home/share/mime/packages/aulora-live.xml"
grep -q "x-scheme-handler/al7=aulora-live.desktop" "$home/xdg/mimeapps.list"
