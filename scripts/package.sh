#!/usr/bin/env bash
# Builds the Debian packages into build/packages/: aulora (the client, its helper programs and its desktop
# integration) and aulora-roomd (the room server as a system service).
#   scripts/package.sh          build the programs and the packages, then check them
#   scripts/package.sh --check  only check the packages built last
# Nothing is installed on this machine: the check unpacks the packages into a throwaway folder.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" != "--check" ]; then
    scripts/build.sh package_programs
    rm -rf build/packages
    (cd build && cpack -G DEB -B packages >packages.log) || { cat build/packages.log; exit 1; }
    rm -rf build/packages/_CPack_Packages
fi
exec scripts/check-packages.sh build/packages
