#!/usr/bin/env bash
# Runs a command with a private session bus and an unlocked desktop keyring, then ends both.
set -euo pipefail
exec dbus-run-session -- bash -c '
    printf "ci-keyring" | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
    keyring=$!
    for _ in $(seq 50); do
        gdbus introspect --session --dest org.freedesktop.secrets --object-path /org/freedesktop/secrets \
            >/dev/null 2>&1 && break
        sleep 0.1
    done
    AULORA_KEYRING_TEST=1 "$@"; rc=$?
    kill $keyring 2>/dev/null
    exit $rc' run "$@"
