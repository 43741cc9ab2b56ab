#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer into build-fuzz/ and runs each for SECONDS (default 60).
# Every target runs even when an earlier one finds a fault; the exit status tells whether any did.
set -euo pipefail
cd "$(dirname "$0")/.."
secs="${1:-60}"
[ -f build-fuzz/build.ninja ] || CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DAULORA_FUZZ=ON \
    -DAULORA_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build-fuzz -j2 --target $(cd fuzz && ls */fuzz_*.cpp | xargs -n1 basename | sed "s/\.cpp$//")
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp"
failed=()
for f in build-fuzz/fuzz/fuzz_*; do
    name="$(basename "$f")"
    echo "== $name"
    mkdir -p "build-fuzz/corpus/$name" build-fuzz/artifacts
    "$f" -max_total_time="$secs" -max_len=65536 -artifact_prefix="build-fuzz/artifacts/$name-" \
        "build-fuzz/corpus/$name" || failed+=("$name")
done
[ ${#failed[@]} -eq 0 ] || { echo "faults found by: ${failed[*]}"; exit 1; }
