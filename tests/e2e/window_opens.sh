#!/usr/bin/env bash
# The client opens its window on a real X server and closes cleanly on SIGTERM, even with the login form open.
# A build registers with the desktop only when asked to (--register-desktop); an installed program leaves that to
# its package and removes a per-user entry that would hide the package's.
set -euo pipefail
bin="$1"
[ -n "${DISPLAY:-}" ] || { echo "no DISPLAY: run under scripts/services.sh"; exit 1; }
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export AULORA_CONFIG_DIR="$home/config" XDG_DATA_HOME="$home/share" XDG_CONFIG_HOME="$home/xdg"
entry="$home/share/applications/aulora-live.desktop"

open_and_close() { # program
    "$1" &
    local pid=$!
    if ! timeout 20 xdotool search --sync --name "^Aulora Live Virtual Room$" >/dev/null; then
        kill $pid 2>/dev/null; echo "window did not appear"; exit 1
    fi
    timeout 20 xdotool search --sync --name "^Aulora Live - Sign In$" >/dev/null || { kill $pid; echo "no login form"; exit 1; }
    kill -TERM $pid
    wait $pid
}

AULORA_DATA_DIR="$home/data" open_and_close "$bin/aulora"
[ -f "$home/data/Version7.ini" ]
[ ! -e "$entry" ] || { echo "a build binary registered itself"; exit 1; }
[ ! -e "$home/xdg/mimeapps.list" ] || { echo "a build binary changed the default handlers"; exit 1; }

# Registering a build is the user's explicit choice: the package's entry with this binary's path and a play action.
"$bin/aulora" --register-desktop >/dev/null
grep -q "x-scheme-handler/aur7join" "$entry"
grep -qx "Icon=aulora-live" "$entry"
grep -qx "Name=Play Session" "$entry"
grep -qx "Exec=\"$(readlink -f "$bin/aulora")\" %f" "$entry"
! grep -q "^Comment=Play Session" "$entry"
[ -s "$home/share/icons/hicolor/48x48/apps/aulora-live.png" ]
grep -q "Aulora Live 7 Recorded Session" "$home/share/mime/packages/aulora-live.xml"
grep -q "x-scheme-handler/al7=aulora-live.desktop" "$home/xdg/mimeapps.list"

# Installed: the package's entry is beside the program's folder. The user's own entry, which would hide it, goes;
# the data go to the user's data folder, never beside the program (even when it could write there).
prefix="$home/usr"
mkdir -p "$prefix/bin" "$prefix/share/applications"
touch "$prefix/share/applications/aulora-live.desktop"
ln "$bin/aulora" "$prefix/bin/aulora" 2>/dev/null || cp "$bin/aulora" "$prefix/bin/aulora"
open_and_close "$prefix/bin/aulora"
[ ! -e "$entry" ]
[ "$(ls "$prefix/bin")" = aulora ]
[ -f "$home/share/aulora/Version7.ini" ]
