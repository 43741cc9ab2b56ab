#!/usr/bin/env bash
# Installs what is missing, builds, starts a local room server with a demo room and opens the client in it.
#   scripts/demo.sh            the moderator's client
#   scripts/demo.sh --second   also a second client, signed in as a participant
# Closing the client(s) stops the server this script started. Run again while the demo runs, it joins the running
# server with the participant's client and leaves the server and its files alone.
# The demo room server listens on 127.0.0.1:9910 (rooms) and 9911 (pictures).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh aulora aulora-roomd aulora-bot

state="${AULORA_DEMO_DIR:-$HOME/.local/share/aulora-demo}"
data="$state/room-server"
pidfile="$state/server.pid"
mkdir -p "$state"
chmod 700 "$state"

headless=()
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: the client runs on a virtual X server (xvfb-run)." >&2
    headless=(xvfb-run -a)
fi
# The link travels on standard input, never on a command line, where every local user could read its password.
run_client() { # settings-name link
    printf '%s\n' "$2" | AULORA_CONFIG_DIR="$state/$1" AULORA_DATA_DIR="$state/$1-data" "${headless[@]}" \
        build/bin/aulora -
}

# The demo server of an earlier run that still serves this data folder, if any.
running_server() {
    local pid
    pid=$(cat "$pidfile" 2>/dev/null) || return 1
    [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null || return 1
    tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q "aulora-roomd $data" || return 1
    echo "$pid"
}

if pid=$(running_server); then
    [ -f "$data/links.txt" ] || { echo "The demo server (pid $pid) runs, but $data/links.txt is missing." >&2; exit 1; }
    mapfile -t links <"$data/links.txt"
    echo "The demo room server already runs (pid $pid, log: $state/server.log); opening the participant's client."
    run_client participant "${links[1]}"
    exit 0
fi

port_busy() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
for port in 9910 9911; do
    if port_busy "$port"; then
        echo "Port $port on 127.0.0.1 is in use by another program; the demo room server needs ports 9910 and 9911." >&2
        exit 1
    fi
done

if [ ! -f "$data/links.txt" ]; then
    rm -rf "$data"
    # The join links carry the generated passwords: keep them readable by this user only.
    (umask 077 && build/bin/aulora-roomd --init-demo "$data" | grep '^AUR7JOIN://' >"$state/links.txt.new")
    mv "$state/links.txt.new" "$data/links.txt"
fi
mapfile -t links <"$data/links.txt"

build/bin/aulora-roomd "$data" >"$state/server.log" 2>&1 &
server=$!
echo "$server" >"$pidfile"
trap 'kill $server 2>/dev/null; wait $server 2>/dev/null || true; rm -f "$pidfile"' EXIT
for _ in $(seq 100); do
    grep -q "listening on" "$state/server.log" && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.1
done
grep -q "listening on" "$state/server.log" || { cat "$state/server.log"; exit 1; }

echo "Room server on 127.0.0.1:9910 (log: $state/server.log). Demo accounts:"
sed -E 's#^AUR7JOIN://[^,]*,[^,]*,([^,]*),.*#  \1#' "$data/links.txt"
if [ "${1:-}" = "--second" ]; then
    run_client participant "${links[1]}" &
    second=$!
fi
run_client moderator "${links[0]}"
[ -n "${second:-}" ] && wait "$second" || true
