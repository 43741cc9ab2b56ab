#!/usr/bin/env bash
# Runs a command with a private session bus and an unlocked desktop keyring, then ends both.
set -euo pipefail
exec dbus-run-session -- bash -c '
    printf "ci-keyring" | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
    keyring=$!
    # Asks the bus who owns the name rather than calling the service: a call would make the bus start a
    # second, locked keyring of its own when ours is slow to register.
    for _ in $(seq 100); do
        gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
            --method org.freedesktop.DBus.NameHasOwner org.freedesktop.secrets 2>/dev/null | grep -q true && break
        sleep 0.1
    done
    AULORA_KEYRING_TEST=1 "$@"; rc=$?
    kill $keyring 2>/dev/null
    exit $rc' run "$@"
