#!/usr/bin/env bash
# The client opens its window on a real X server and closes cleanly on SIGTERM, even with the login form open.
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
# Registered with the desktop at start.
grep -q "x-scheme-handler/aur7join" "$home/share/applications/aulora-live.desktop"
grep -q "x-scheme-handler/al7=aulora-live.desktop" "$home/xdg/mimeapps.list"
[ -f "$home/data/Version7.ini" ]
