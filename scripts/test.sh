#!/usr/bin/env bash
# Installs what is missing, builds and runs every test headless: the everyday build, a formatting
# check, clang-tidy on the changed files, then the whole suite again under AddressSanitizer +
# UndefinedBehaviorSanitizer.
# TORVANE_SKIP_ASAN=1 leaves out the sanitizer stage for a quicker local loop.
set -euo pipefail
cd "$(dirname "$0")/.."
export QT_QPA_PLATFORM=offscreen

stage_start=0
stage() {
    stage_start=$SECONDS
    echo "== $1"
}
stage_done() {
    echo "== $1 took $((SECONDS - stage_start)) s"
}

stage "setup"
scripts/setup.sh
stage_done "setup"

stage "build"
scripts/build.sh
stage_done "build"

stage "tests"
(cd "${TORVANE_BUILD_DIR:-build}" && ctest --output-on-failure --timeout 600 -j "$(nproc)")
stage_done "tests"

stage "format"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
stage_done "format"

stage "lint"
# clang-tidy on the C++ files of this change only, so the stage stays short.
scripts/lint.sh --changed
stage_done "lint"

if [ "${TORVANE_SKIP_ASAN:-}" != "1" ]; then
    stage "sanitizer build"
    scripts/build.sh asan
    stage_done "sanitizer build"

    stage "sanitizer tests"
    # Qt and fontconfig keep caches until exit; leak reports would bury real findings.
    export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    (cd "${TORVANE_ASAN_BUILD_DIR:-build-asan}" && ctest --output-on-failure --timeout 900 -j "$(nproc)")
    stage_done "sanitizer tests"
fi
