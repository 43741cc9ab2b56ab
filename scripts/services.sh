#!/usr/bin/env bash
# Starts the services the tests need: an X server (Xvfb) and a sound server with null devices.
# Source it: `. scripts/services.sh` exports DISPLAY, PULSE_SERVER and XDG_RUNTIME_DIR and sets an EXIT trap
# that stops both. `scripts/services.sh --check` starts them, proves they answer, and stops them.
set -u

aulora_services_start() {
    export XDG_RUNTIME_DIR
    XDG_RUNTIME_DIR=$(mktemp -d /tmp/aulora-run.XXXXXX)
    chmod 700 "$XDG_RUNTIME_DIR"

    local d
    for d in $(seq 77 120); do
        [ -e "/tmp/.X11-unix/X$d" ] || [ -e "/tmp/.X$d-lock" ] || break
    done
    Xvfb ":$d" -screen 0 1280x1024x24 -dpi 96 -nolisten tcp -ac >"$XDG_RUNTIME_DIR/xvfb.log" 2>&1 &
    AULORA_XVFB_PID=$!
    for _ in $(seq 200); do [ -S "/tmp/.X11-unix/X$d" ] && break; sleep 0.05; done
    export DISPLAY=":$d"

    cat >"$XDG_RUNTIME_DIR/ci.pa" <<'PA'
load-module module-native-protocol-unix auth-anonymous=1
load-module module-null-sink sink_name=ci_speaker
load-module module-null-source source_name=ci_mic
set-default-sink ci_speaker
set-default-source ci_mic
PA
    pulseaudio --daemonize=yes --exit-idle-time=-1 -n -F "$XDG_RUNTIME_DIR/ci.pa" \
        --log-target=file:"$XDG_RUNTIME_DIR/pulse.log" >/dev/null 2>&1
    export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/pulse/native"
    for _ in $(seq 200); do pactl info >/dev/null 2>&1 && break; sleep 0.05; done
    export QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox --disable-gpu"
    trap aulora_services_stop EXIT
}

aulora_services_stop() {
    pulseaudio --kill >/dev/null 2>&1 || true
    [ -n "${AULORA_XVFB_PID:-}" ] && kill "$AULORA_XVFB_PID" 2>/dev/null
    [ -n "${XDG_RUNTIME_DIR:-}" ] && rm -rf "$XDG_RUNTIME_DIR"
    return 0
}

aulora_services_check() {
    xdpyinfo >/dev/null 2>&1 || { echo "X server on $DISPLAY does not answer" >&2; return 1; }
    pactl list short sinks | grep -q ci_speaker || { echo "sound server has no null sink" >&2; return 1; }
    pactl list short sources | grep -q ci_mic || { echo "sound server has no null source" >&2; return 1; }
    echo "services up: DISPLAY=$DISPLAY PULSE_SERVER=$PULSE_SERVER"
}

aulora_services_start
if [ "${1:-}" = "--check" ]; then
    aulora_services_check
fi
