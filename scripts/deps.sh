#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the demo need. Safe to run again.
set -euo pipefail
PKGS=(
  cmake ninja-build ccache g++ pkg-config libgtest-dev libgmock-dev googletest libbenchmark-dev clang-format
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qtkeychain-qt6-dev
  xvfb xauth x11-utils xdotool imagemagick libx11-dev libxext-dev libxfixes-dev libxtst-dev libxi-dev
  pulseaudio pulseaudio-utils libpulse-dev libasound2-dev alsa-utils
  libgsm1-dev libspeex-dev libavcodec-dev libavutil-dev libswscale-dev libavformat-dev libswresample-dev
  libreoffice-impress-nogui libreoffice-writer-nogui poppler-utils libpoppler-cpp-dev
  libjpeg62-turbo-dev libpng-dev libgif-dev zlib1g-dev libdeflate-dev libcurl4-openssl-dev
  libv4l-dev libpipewire-0.3-dev libasio-dev libsqlite3-dev libsodium-dev libcpp-httplib-dev
  dbus libglib2.0-bin gnome-keyring espeak-ng sox dante-server microsocks tinyproxy libio-socket-socks-perl clang libclang-rt-14-dev
  curl dpkg-dev desktop-file-utils appstream xdg-utils qt6-tools-dev qt6-l10n-tools
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
