#!/usr/bin/env bash
# Installs the Debian packages of DIR (build/packages by default) on a fresh Debian 12 system as a user would:
# `apt-get install` pulls their dependencies, systemd starts the server, a click on a join link (xdg-open in a
# GNOME session on a virtual display) brings the client into the demo room. Then both packages are purged with
# their dependencies, and the system must be as before: same packages, no file of theirs left outside the user's
# own data.
#   sudo scripts/check-fresh-install.sh [DIR]
# The system is made with debootstrap (Debian's mirror, about 300 MB; the base is kept in ~/.cache/aulora) in a
# throwaway folder, and systemd runs in namespaces of its own (pid, mount), so nothing of this machine is touched;
# the network is this machine's, so the service's port 9910 must be free. Takes a few minutes; not part of the
# test command.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="$(realpath "${1:-build/packages}")"
client=$(ls "$dir"/aulora_*.deb | head -1)
server=$(ls "$dir"/aulora-roomd_*.deb | head -1)
[ "$(id -u)" = 0 ] || { echo "run as root: it makes a system with debootstrap and boots systemd in it"; exit 1; }
for tool in debootstrap Xvfb import unshare nsenter; do
    command -v $tool >/dev/null || { echo "needs $tool (apt install debootstrap xvfb imagemagick util-linux)"; exit 1; }
done

! ss -ltn | grep -q ':9910 ' || { echo "port 9910 is in use here: the packaged service listens on it"; exit 1; }

cache="${XDG_CACHE_HOME:-$HOME/.cache}/aulora"
base="$cache/fresh-bookworm.tar"
root=$(mktemp -d /var/tmp/aulora-fresh.XXXXXX)
work=$(mktemp -d)
shot="$(dirname "$dir")/fresh-install.png"
initPid= xvfbPid=
cleanup() {
    [ -n "$initPid" ] && kill -9 "$initPid" 2>/dev/null
    [ -n "$xvfbPid" ] && kill "$xvfbPid" 2>/dev/null
    for m in proc sys dev; do mountpoint -q "$root/$m" && umount -l "$root/$m"; done
    rm -rf "$root" "$work"
}
trap cleanup EXIT
step() { echo "== $*"; }
fail() { echo "FAIL: $*"; exit 1; }

# Commands in the system before it boots, and once systemd runs in it.
chrooted() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"; }
booted() { nsenter -t "$initPid" -m -p -u -i -r -w /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin "$@"; }

# The base: what a Debian 12 desktop has that the check uses (systemd as init, D-Bus, the desktop database and
# GNOME's gio, which xdg-open hands links to in a GNOME session), nothing of ours.
if [ ! -f "$base" ]; then
    step "making a Debian 12 base system (once)"
    mkdir -p "$cache"
    debootstrap --variant=minbase --include=systemd,systemd-sysv,dbus,xdg-utils,desktop-file-utils,libglib2.0-bin \
        bookworm "$root" http://deb.debian.org/debian >"$work/debootstrap.log" || { tail "$work/debootstrap.log"; exit 1; }
    printf 'deb http://deb.debian.org/debian %s main\n' bookworm bookworm-updates >"$root/etc/apt/sources.list"
    echo 'deb http://deb.debian.org/debian-security bookworm-security main' >>"$root/etc/apt/sources.list"
    tar -C "$root" -cf "$base" .
else
    tar -C "$root" -xf "$base"
fi
# A system's root is open to all its users (mktemp made it private).
chmod 755 "$root"
cp /etc/resolv.conf "$root/etc/resolv.conf"
for m in proc sys dev; do mount --bind "/$m" "$root/$m"; done
chrooted apt-get update -q >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get update"; }
chrooted useradd -m pupil

# What is there before: packages and files outside what the system changes by itself as it runs.
volatile='^/(proc|sys|dev|run|tmp|var/tmp|var/log|var/cache|var/lib/apt|var/lib/dpkg|var/lib/systemd|home|root|oldroot)(/|$)'
snapshot() { # name
    chrooted dpkg-query -W -f '${Package}\n' | sort >"$work/$1.packages"
    (cd "$root" && find . -xdev | sed 's#^\.##' | grep -vE "$volatile" | sort) >"$work/$1.files"
}
snapshot before

step "apt-get install of $(basename "$client") and $(basename "$server")"
cp "$client" "$server" "$root/tmp/"
chrooted apt-get install -y -q "/tmp/$(basename "$client")" "/tmp/$(basename "$server")" >"$work/install.log" 2>&1 ||
    { tail -n 30 "$work/install.log"; fail "apt-get install"; }
echo "   $(grep -c '^Setting up' "$work/install.log") packages set up"
for m in proc sys dev; do umount "$root/$m"; done

# A virtual display for the client, reached through its abstract socket (the booted system has a /tmp of its own).
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfbPid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
display=":$(cat "$work/display")"

step "booting systemd"
cat >"$work/boot.sh" <<EOF
set -e
mount --bind "$root" "$root"
cd "$root"
mount -t proc proc proc
mount --bind /sys sys
mount -o remount,bind,ro sys
mount --bind /dev dev
mount -t tmpfs tmpfs run
mount -t tmpfs tmpfs tmp
mkdir -p oldroot
pivot_root . oldroot
cd /
# Nothing of this machine stays in reach of the system that boots.
umount -l /oldroot
exec /usr/bin/env -i container=other PATH=/usr/sbin:/usr/bin:/sbin:/bin /lib/systemd/systemd --system
EOF
unshare --pid --fork --mount --uts --ipc --propagation private bash "$work/boot.sh" >"$work/systemd.log" 2>&1 &
for _ in $(seq 100); do initPid=$(pgrep -P $! || true); [ -n "$initPid" ] && break; sleep 0.1; done
[ -n "$initPid" ] || { cat "$work/systemd.log"; fail "systemd did not start"; }
for _ in $(seq 120); do
    state=$(booted systemctl is-system-running 2>/dev/null || true)
    [ "$state" = running ] || [ "$state" = degraded ] && break
    sleep 0.5
done
echo "   system $state"

step "systemctl start aulora-roomd"
booted systemctl start aulora-roomd
for _ in $(seq 60); do booted systemctl is-active -q aulora-roomd && break; sleep 0.5; done
booted systemctl is-active -q aulora-roomd || { booted journalctl -u aulora-roomd --no-pager; fail "the service"; }
for _ in $(seq 60); do booted journalctl -u aulora-roomd -q | grep -q 'listening on' && break; sleep 0.5; done

step "a click on a join link (xdg-open in a GNOME session)"
link=$(booted sed -n 2p /var/lib/aulora-roomd/demo-links.txt)
user=$(echo "$link" | cut -d, -f3)
booted runuser -u pupil -- env HOME=/home/pupil DISPLAY="$display" XDG_CURRENT_DESKTOP=GNOME xdg-open "$link" \
    >"$work/client.log" 2>&1
for _ in $(seq 120); do booted journalctl -u aulora-roomd -q | grep -q "'$user' voice joined" && break; sleep 0.5; done
# The voice channel opens once the room entry is complete.
booted journalctl -u aulora-roomd -q | grep -q "'$user' voice joined" ||
    { booted journalctl -u aulora-roomd --no-pager | tail -n 20; fail "the client did not enter the room"; }
sleep 2
import -window root -display "$display" "$shot" && echo "   the client in the room: $shot"
kill -9 "$initPid"
initPid=

step "apt-get purge"
for m in proc sys dev; do mount --bind "/$m" "$root/$m"; done
chrooted apt-get purge -y -q aulora aulora-roomd >"$work/purge.log" 2>&1 || { tail "$work/purge.log"; fail "purge"; }
# The base system has no recommended packages (debootstrap leaves them out), so the ones a dependency recommends
# or suggests would stay behind only because of it.
chrooted apt-get autoremove --purge -y -q -o APT::AutoRemove::RecommendsImportant=false -o APT::AutoRemove::SuggestsImportant=false >>"$work/purge.log" 2>&1 || { tail "$work/purge.log"; fail "autoremove"; }
snapshot after
diff "$work/before.packages" "$work/after.packages" || fail "packages differ from before the installation"
if ! diff "$work/before.files" "$work/after.files" >"$work/files.diff"; then
    cat "$work/files.diff"
    fail "files differ from before the installation"
fi
left=$(cd "$root" && find home/pupil -path '*aulora*' | head -3)
echo "   left: only the user's own data (${left//$'\n'/, })"
echo "fresh install checks passed"
