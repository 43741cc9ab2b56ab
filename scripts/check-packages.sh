#!/usr/bin/env bash
# Inspects the Debian packages in DIR (build/packages by default) without installing them: control fields and
# dependencies, the files each one holds, the maintainer scripts, the service unit, the desktop entry, the MIME
# type and the AppStream metadata; then runs the unpacked programs: a server from the package's configuration
# and a bot that joins its demo room.
set -euo pipefail
dir="$(realpath "${1:-build/packages}")"
cd "$(dirname "$0")/.."
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok:   $*"; }
check() { # description command...
    local what="$1"; shift
    if "$@" >/tmp/check-packages.$$ 2>&1; then pass "$what"; else fail "$what"; sed 's/^/      /' /tmp/check-packages.$$; fi
}

client=$(ls "$dir"/aulora_*.deb 2>/dev/null | head -1)
server=$(ls "$dir"/aulora-roomd_*.deb 2>/dev/null | head -1)
[ -n "$client" ] && [ -n "$server" ] || { echo "no packages in $dir: run scripts/package.sh"; exit 1; }

root=$(mktemp -d)
serverPid=
cleanup() {
    # The client the join link started ends with its X server.
    declare -F aulora_services_stop >/dev/null && aulora_services_stop
    [ -n "$serverPid" ] && kill "$serverPid" 2>/dev/null && wait "$serverPid" 2>/dev/null
    rm -rf "$root" /tmp/check-packages.$$
}
trap cleanup EXIT

field() { dpkg-deb -f "$1" "$2"; }
has() { grep -qE -- "$2" <<<"$1"; }

# Control fields and dependencies (from the libraries the programs link, and the ones named by hand).
cdeps=$(field "$client" Depends)
sdeps=$(field "$server" Depends)
check "client package is called aulora" test "$(field "$client" Package)" = aulora
check "server package is called aulora-roomd" test "$(field "$server" Package)" = aulora-roomd
check "client depends on Qt widgets and its X11 plugin" has "$cdeps" 'libqt6widgets6.*qt6-qpa-plugins|qt6-qpa-plugins.*libqt6widgets6'
check "client depends on PulseAudio and the keychain" has "$cdeps" 'libpulse0.*libqt6keychain1|libqt6keychain1.*libpulse0'
check "server depends on libsodium, SQLite and adduser" has "$sdeps" 'adduser.*libsodium23.*libsqlite3-0|libsodium23.*libsqlite3-0.*adduser|adduser.*libsqlite3-0.*libsodium23'
check "server pulls in nothing of Qt" bash -c "! grep -q qt <<<'$sdeps'"

# Files.
dpkg-deb -c "$client" | awk '{print $6}' | sed 's#^\./#/#' >"$root/client.list"
dpkg-deb -c "$server" | awk '{print $6}' | sed 's#^\./#/#' >"$root/server.list"
for f in /usr/bin/aulora /usr/bin/aulora-bot /usr/share/applications/aulora-live.desktop \
    /usr/share/mime/packages/aulora-live.xml /usr/share/metainfo/example.aulora_live.AuloraLive.metainfo.xml \
    /usr/share/icons/hicolor/scalable/apps/aulora-live.svg /usr/share/doc/aulora/README.md; do
    check "client holds $f" grep -qx "$f" "$root/client.list"
done
for f in /usr/bin/aulora-roomd /lib/systemd/system/aulora-roomd.service /etc/aulora-roomd/roomd.conf \
    /usr/share/doc/aulora-roomd/README.md; do
    check "server holds $f" grep -qx "$f" "$root/server.list"
done
check "no file outside /usr, /etc and /lib, and no test program" \
    bash -c "! grep -vE '^/(usr|etc|lib)(/|$)|^/$' '$root/client.list' '$root/server.list' && ! grep -E '_tests$|/bench_' '$root/client.list' '$root/server.list'"

# Maintainer scripts.
mkdir -p "$root/control"
dpkg-deb -e "$server" "$root/control"
check "roomd.conf is a configuration file dpkg keeps" grep -qx /etc/aulora-roomd/roomd.conf "$root/control/conffiles"
for s in postinst prerm postrm; do
    check "server $s is an executable shell script" bash -c "[ -x '$root/control/$s' ] && sh -n '$root/control/$s'"
done
check "postinst creates the system user and the demo room" \
    bash -c "grep -q 'adduser.*--system' '$root/control/postinst' && grep -q -- '--init-demo' '$root/control/postinst'"
check "purge removes the data, the configuration and the user" \
    bash -c "grep -q 'rm -rf /var/lib/aulora-roomd /etc/aulora-roomd' '$root/control/postrm' && grep -q deluser '$root/control/postrm'"

# The unpacked tree.
dpkg-deb -x "$client" "$root/fs"
dpkg-deb -x "$server" "$root/fs"
share="$root/fs/usr/share"
check "desktop entry validates" desktop-file-validate "$share/applications/aulora-live.desktop"
check "AppStream metadata validates" appstreamcli validate --no-net "$share/metainfo/example.aulora_live.AuloraLive.metainfo.xml"
for size in 16 22 24 32 48 64 128 256; do
    check "icon ${size}px is ${size}x${size}" \
        bash -c "file '$share/icons/hicolor/${size}x${size}/apps/aulora-live.png' | grep -q '${size} x ${size}'"
done
check "programs are stripped" bash -c "! file '$root/fs/usr/bin/'* | grep -q 'not stripped'"
check "programs carry no build-tree search path" bash -c "! readelf -d '$root/fs/usr/bin/'* | grep -qE 'R(UN)?PATH'"
unit="$root/fs/lib/systemd/system/aulora-roomd.service"
check "unit runs the server on its data folder with the configuration in /etc" \
    grep -qx 'ExecStart=/usr/bin/aulora-roomd /var/lib/aulora-roomd --config /etc/aulora-roomd/roomd.conf' "$unit"
check "unit runs as the system user with its state folder" \
    bash -c "grep -qx 'User=aulora-roomd' '$unit' && grep -qx 'StateDirectory=aulora-roomd' '$unit'"
# Verified as a copy that names the unpacked program, which this machine does not have in /usr/bin.
sed "s#^ExecStart=/usr/bin/#ExecStart=$root/fs/usr/bin/#" "$unit" >"$root/aulora-roomd.service"
check "unit passes systemd-analyze verify" systemd-analyze verify --man=no "$root/aulora-roomd.service"

# The desktop finds the client for the link schemes and the recorded-session type.
update-desktop-database "$share/applications"
update-mime-database "$share/mime" >/dev/null 2>&1
# The desktop entry's TryExec hides it unless the program is on the path, as it is once installed.
export PATH="$root/fs/usr/bin:$PATH" XDG_DATA_DIRS="$share" XDG_DATA_HOME="$root/home/share" \
    XDG_CONFIG_HOME="$root/home/config" GIO_USE_VFS=local
for type in x-scheme-handler/aur7join x-scheme-handler/aur7url x-scheme-handler/al7 application/x-al7session; do
    check "$type opens with the client" bash -c "gio mime '$type' | grep -q aulora-live.desktop"
done
# Not empty: an empty file is plain text whatever its name.
echo recorded >"$root/lesson.al7"
check ".al7 files are recorded sessions" \
    bash -c "gio info -a standard::content-type '$root/lesson.al7' | grep -q application/x-al7session"

# The unpacked programs: the server set up as postinst does it (on an ephemeral port), a bot in its demo room.
bin="$root/fs/usr/bin"
conf="$root/fs/etc/aulora-roomd/roomd.conf"
"$bin/aulora-roomd" --init-demo "$root/data" --config "$conf" --port 0 >"$root/links.txt"
check "demo set-up prints three join links" test "$(grep -c '^AUR7JOIN://' "$root/links.txt")" = 3
"$bin/aulora-roomd" "$root/data" --config "$conf" --port 0 >"$root/server.out" 2>"$root/server.log" &
serverPid=$!
for _ in $(seq 200); do grep -q "listening on" "$root/server.out" && break; sleep 0.05; done
port=$(sed -n 's/^listening on //p' "$root/server.out" | head -1)
if [ -n "$port" ]; then
    link=$(sed -n 2p "$root/links.txt" | sed -E "s#^(AUR7JOIN://127\.0\.0\.1,)[0-9]+,#\1$port,#")
    check "the packaged bot joins the packaged server's demo room" \
        bash -c "echo quit | timeout 60 '$bin/aulora-bot' --script - '$link' | grep -q 'in room 1001'"
    # A click on a join link in a browser: xdg-open hands it to the desktop (GNOME's `gio open` here; the
    # generic fallback of xdg-utils 1.1.3 takes a scheme with a digit for a file name), which starts the client
    # of the desktop entry; in the room, it joins the room's voice channel.
    link=$(sed -n 3p "$root/links.txt" | sed -E "s#^(AUR7JOIN://127\.0\.0\.1,)[0-9]+,#\1$port,#")
    . scripts/services.sh >/dev/null
    trap cleanup EXIT
    AULORA_CONFIG_DIR="$root/home/aulora" XDG_CURRENT_DESKTOP=GNOME xdg-open "$link" >"$root/client.log" 2>&1
    for _ in $(seq 600); do grep -q "'participant2' voice joined" "$root/server.log" && break; sleep 0.1; done
    check "a join link opened with xdg-open brings the packaged client into the room" \
        grep -q "'participant2' voice joined" "$root/server.log"
else
    fail "the packaged server did not start"; cat "$root/server.log"
fi

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all package checks passed"
