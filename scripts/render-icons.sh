#!/usr/bin/env bash
# Renders the program's icon (packaging/icons/aulora-live.svg) into the PNG sizes the package installs.
# Run after changing the drawing; the PNGs are kept in the repository so a build needs no SVG renderer.
set -euo pipefail
cd "$(dirname "$0")/../packaging/icons"
for size in 16 22 24 32 48 64 128 256; do
    mkdir -p "${size}x${size}"
    rsvg-convert -w "$size" -h "$size" aulora-live.svg -o "${size}x${size}/aulora-live.png"
done
