#!/usr/bin/env bash
# Builds and runs every benchmark; each prints its own figures.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
for bench in "${TORVANE_BUILD_DIR:-build}"/bin/bench_*; do
    echo "== $(basename "$bench")"
    "$bench"
done
