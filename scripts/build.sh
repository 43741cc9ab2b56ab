#!/usr/bin/env bash
# Configures and builds into build/ (or build-sanitize/ with --sanitize). Uses Ninja and ccache, two jobs.
#   scripts/build.sh [--sanitize] [TARGET...]   every target when none is named
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build
extra=()
if [ "${1:-}" = "--sanitize" ]; then
    shift
    dir=build-sanitize
    extra=(-DAULORA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DAULORA_BENCH=OFF)
fi
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
# Paths relative to the checkout, so another clone of the same sources hits the same cache entries.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
[ -f "$dir/build.ninja" ] || cmake -S . -B "$dir" -G Ninja "${extra[@]}"
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$dir" -j2 "${targets[@]}"
