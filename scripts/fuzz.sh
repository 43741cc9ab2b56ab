#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer into build-fuzz/ and runs each for SECONDS (default 60), at
# the lowest priority so that a shared machine stays usable. Every target runs even when an earlier one finds a
# fault; the exit status tells whether any did. Each starts from its corpus of earlier runs (build-fuzz/corpus/,
# where new inputs go) and the checked-in seeds of fuzz/corpus/<target>/ (inputs taken from real sessions).
#   scripts/fuzz.sh [SECONDS [TARGET...]]
set -euo pipefail
cd "$(dirname "$0")/.."
secs="${1:-60}"
shift || true
[ -f build-fuzz/build.ninja ] || CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DAULORA_FUZZ=ON \
    -DAULORA_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build-fuzz -j2 --target $(cd fuzz && ls */fuzz_*.cpp | xargs -n1 basename | sed "s/\.cpp$//")
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp"
failed=()
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=($(cd build-fuzz/fuzz && ls fuzz_*))
for name in "${targets[@]}"; do
    echo "== $name"
    mkdir -p "build-fuzz/corpus/$name" build-fuzz/artifacts
    seeds=()
    [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
    nice -n 19 "build-fuzz/fuzz/$name" -max_total_time="$secs" -max_len=65536 -print_final_stats=1 \
        -artifact_prefix="build-fuzz/artifacts/$name-" "build-fuzz/corpus/$name" "${seeds[@]}" || failed+=("$name")
done
[ ${#failed[@]} -eq 0 ] || { echo "faults found by: ${failed[*]}"; exit 1; }
