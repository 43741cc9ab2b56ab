#!/usr/bin/env bash
# The test command: installs what is missing, builds, starts Xvfb and a sound server, runs every test.
#   scripts/test.sh             the normal tree (build/)
#   scripts/test.sh --sanitize  a second tree with AddressSanitizer and UBSan (build-sanitize/)
#   scripts/test.sh --fuzz      every libFuzzer target for 60 s (build-fuzz/, scripts/fuzz.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/format-check.sh
if [ "${1:-}" = "--fuzz" ]; then
    exec scripts/fuzz.sh 60
fi
scripts/build.sh "$@"
dir=build
if [ "${1:-}" = "--sanitize" ]; then
    dir=build-sanitize
    export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp"
fi
. scripts/services.sh
aulora_services_check
cd "$dir"
ctest --output-on-failure -j2 --timeout 600
