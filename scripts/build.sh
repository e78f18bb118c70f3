#!/usr/bin/env bash
# Configures and builds the program, the simulated drive, the tests and the benchmarks.
#   scripts/build.sh          everyday build in build/ (TORVANE_BUILD_DIR overrides)
#   scripts/build.sh asan     AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/
#                             (TORVANE_ASAN_BUILD_DIR overrides)
# Under CI (CI=true) warnings are errors. The settings mirror CMakePresets.json.
set -euo pipefail
cd "$(dirname "$0")/.."
variant=${1:-dev}
options=()
case "$variant" in
    dev)
        build_dir=${TORVANE_BUILD_DIR:-build}
        options+=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
        ;;
    asan)
        build_dir=${TORVANE_ASAN_BUILD_DIR:-build-asan}
        options+=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 -DTORVANE_SANITIZE=ON)
        ;;
    *)
        echo "usage: $0 [dev|asan]" >&2
        exit 2
        ;;
esac
if [ "${CI:-}" = "true" ]; then
    options+=(-DTORVANE_WERROR=ON)
fi
if [ ! -f "$build_dir/CMakeCache.txt" ] || [ "${CI:-}" = "true" ]; then
    cmake -S . -B "$build_dir" "${options[@]}" >/dev/null
fi
cmake --build "$build_dir" --parallel "$(nproc)"
