#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer into build-fuzz/ and runs each for SECONDS (default 60).
set -euo pipefail
cd "$(dirname "$0")/.."
secs="${1:-60}"
[ -f build-fuzz/build.ninja ] || CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DAULORA_FUZZ=ON \
    -DAULORA_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build-fuzz -j2 --target $(cd fuzz && ls */fuzz_*.cpp | xargs -n1 basename | sed "s/\.cpp$//")
for f in build-fuzz/fuzz/fuzz_*; do
    echo "== $f"
    mkdir -p "build-fuzz/corpus/$(basename "$f")"
    "$f" -max_total_time="$secs" -max_len=65536 "build-fuzz/corpus/$(basename "$f")"
done
