#!/usr/bin/env bash
# The client opens its window on a real X server and closes cleanly on SIGTERM.
set -euo pipefail
bin="$1"
[ -n "${DISPLAY:-}" ] || { echo "no DISPLAY: run under scripts/services.sh"; exit 1; }
export AULORA_CONFIG_DIR=$(mktemp -d)
trap 'rm -rf "$AULORA_CONFIG_DIR"' EXIT
"$bin/aulora" &
pid=$!
if ! timeout 20 xdotool search --sync --name "^Aulora Live Virtual Room$" >/dev/null; then
    kill $pid 2>/dev/null; echo "window did not appear"; exit 1
fi
kill -TERM $pid
wait $pid
