#!/usr/bin/env bash
# Installs what is missing, builds, starts a local room server with a demo room and opens the client in it.
#   scripts/demo.sh            the moderator's client
#   scripts/demo.sh --second   also a second client, signed in as a participant
# Closing the client(s) stops the server this script started.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh aulora aulora-roomd aulora-bot

state="${AULORA_DEMO_DIR:-$HOME/.local/share/aulora-demo}"
data="$state/room-server"
mkdir -p "$state"
chmod 700 "$state"
if [ ! -f "$data/links.txt" ]; then
    rm -rf "$data"
    # The join links carry the generated passwords: keep them readable by this user only.
    (umask 077 && build/bin/aulora-roomd --init-demo "$data" | grep '^AUR7JOIN://' >"$state/links.txt.new")
    mv "$state/links.txt.new" "$data/links.txt"
fi
mapfile -t links <"$data/links.txt"

build/bin/aulora-roomd "$data" >"$state/server.log" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null; wait $server 2>/dev/null || true' EXIT
for _ in $(seq 100); do grep -q "listening on" "$state/server.log" && break; sleep 0.1; done
grep -q "listening on" "$state/server.log" || { cat "$state/server.log"; exit 1; }

headless=()
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: the client runs on a virtual X server (xvfb-run)." >&2
    headless=(xvfb-run -a)
fi
run_client() { # settings-name link
    AULORA_CONFIG_DIR="$state/$1" AULORA_DATA_DIR="$state/$1-data" "${headless[@]}" build/bin/aulora "$2"
}

echo "Room server on 127.0.0.1 (log: $state/server.log). Demo accounts:"
sed -E 's#^AUR7JOIN://[^,]*,[^,]*,([^,]*),.*#  \1#' "$data/links.txt"
if [ "${1:-}" = "--second" ]; then
    run_client participant "${links[1]}" &
    second=$!
fi
run_client moderator "${links[0]}"
[ -n "${second:-}" ] && wait "$second" || true
