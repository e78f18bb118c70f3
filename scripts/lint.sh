#!/usr/bin/env bash
# Runs clang-tidy (the repository's .clang-tidy) over the given sources, or over every source of
# src/ when none are given. Needs the compile commands of a configured build (scripts/build.sh)
# and the clang-tidy package. Not part of the test command: it takes long on a small machine.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${TORVANE_BUILD_DIR:-build}
if ! command -v clang-tidy >/dev/null; then
    echo "clang-tidy is not installed (apt-get install clang-tidy)" >&2
    exit 2
fi
if [ ! -f "$build_dir/compile_commands.json" ]; then
    scripts/build.sh
fi
if [ $# -gt 0 ]; then
    files=("$@")
else
    mapfile -t files < <(git ls-files 'src/*.cpp')
fi
clang-tidy -p "$build_dir" --quiet "${files[@]}"
