#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer into build-fuzz/ and runs each for SECONDS (default 60), at
# the lowest priority so that a shared machine stays usable. Every target runs even when an earlier one finds a
# fault; the exit status tells whether any did. Each starts from its corpus of earlier runs (build-fuzz/corpus/,
# where new inputs go) and the checked-in seeds of fuzz/corpus/<target>/ (inputs taken from real sessions).
# With FUZZ_RUNS set, a target also stops after that many executions (a campaign: FUZZ_RUNS=10000000 and a
# long SECONDS). Final statistics go to build-fuzz/logs/<target>.log as well.
#   scripts/fuzz.sh [SECONDS [TARGET...]]
set -euo pipefail
cd "$(dirname "$0")/.."
secs="${1:-60}"
shift || true
[ -f build-fuzz/build.ninja ] || CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DAULORA_FUZZ=ON \
    -DAULORA_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build-fuzz -j2 --target $(cd fuzz && ls */fuzz_*.cpp | xargs -n1 basename | sed "s/\.cpp$//")
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp"
# The longest input each target gets: enough for the largest record or file its parsers bound, and no more, since
# every byte of a longer input costs time in every execution. The targets' own stderr (a dropped frame's debug
# line, a codec's complaint) is closed; libFuzzer's and the sanitizers' reports still reach the log.
max_len() {
    case "$1" in
    fuzz_socks | fuzz_startup_args | fuzz_demo_links | fuzz_version_answer | fuzz_load | fuzz_bot) echo 4096 ;;
    fuzz_wire | fuzz_session | fuzz_remote_audio | fuzz_polls | fuzz_documents | fuzz_webtour | fuzz_boards | \
        fuzz_voice | fuzz_audio) echo 8192 ;;
    fuzz_net) echo 20000 ;; # the proxy's reply is bounded at 16 KiB
    *) echo 16384 ;;
    esac
}
runs=()
[ -z "${FUZZ_RUNS:-}" ] || runs=(-runs="$FUZZ_RUNS")
failed=()
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=($(cd build-fuzz/fuzz && ls fuzz_*))
for name in "${targets[@]}"; do
    echo "== $name"
    mkdir -p "build-fuzz/corpus/$name" build-fuzz/artifacts build-fuzz/logs
    seeds=()
    [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
    log="build-fuzz/logs/$name.log"
    status=0
    nice -n 19 "build-fuzz/fuzz/$name" -max_total_time="$secs" -max_len="$(max_len "$name")" "${runs[@]}" \
        -close_fd_mask=2 -print_final_stats=1 -artifact_prefix="build-fuzz/artifacts/$name-" "build-fuzz/corpus/$name" "${seeds[@]}" \
        >"$log" 2>&1 || status=$?
    # The statistics and, after a finding, its report; the whole run stays in the log.
    grep -E "^stat::(number_of_executed_units|average_exec_per_sec)|ERROR|SUMMARY|Test unit written" "$log" || true
    [ $status -eq 0 ] || failed+=("$name")
done
[ ${#failed[@]} -eq 0 ] || { echo "faults found by: ${failed[*]}"; exit 1; }
