#!/usr/bin/env bash
# Runs clang-tidy with the repository's .clang-tidy; any finding fails.
#   scripts/lint.sh             every C++ source of src/, tests/, bench/ and tools/ (takes long)
#   scripts/lint.sh --changed   the C++ files changed against the merge base with origin/main, or
#                               the files of the last commit when there is no origin/main; quiet
#                               and successful when none changed (the test command's stage)
#   scripts/lint.sh FILE...     the given files
# Needs the compile commands of a configured build (scripts/build.sh) and the clang-tidy package.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${TORVANE_BUILD_DIR:-build}
if ! command -v clang-tidy >/dev/null; then
    echo "clang-tidy is not installed (apt-get install clang-tidy)" >&2
    exit 2
fi

sources=('src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' 'tools/*.cpp'
         'tools/*.h')

# Files added, copied, modified or renamed: against the merge base with origin/main when there
# is one, else in the last commit.
changed_files() {
    local base
    if git rev-parse -q --verify origin/main >/dev/null &&
        base=$(git merge-base HEAD origin/main 2>/dev/null); then
        git diff --name-only --diff-filter=ACMR "$base" -- "${sources[@]}"
    elif git rev-parse -q --verify 'HEAD^' >/dev/null; then
        git diff --name-only --diff-filter=ACMR 'HEAD^' HEAD -- "${sources[@]}"
    elif [ "$(git rev-parse --is-shallow-repository)" = "true" ]; then
        # A shallow clone cuts the history before HEAD: what the commit changed is unknown, and
        # checking every file would take far too long for the test command.
        echo "lint: shallow clone without origin/main, the last commit's changes are unknown" >&2
    else
        git diff-tree --root --no-commit-id --name-only -r --diff-filter=ACMR HEAD -- "${sources[@]}"
    fi
}

options=()
if [ "${1:-}" = "--changed" ]; then
    mapfile -t files < <(changed_files)
    # Each changed file is checked as a file of its own (a header too), so a finding in a
    # header nobody changed does not stop the change that merely includes it.
    options+=(--header-filter='^$')
elif [ $# -gt 0 ]; then
    files=("$@")
else
    mapfile -t files < <(git ls-files -- "${sources[@]}")
fi
if [ ${#files[@]} -eq 0 ]; then
    exit 0
fi

if [ ! -f "$build_dir/compile_commands.json" ]; then
    scripts/build.sh
fi
# Sources the build does not compile (the fuzz targets outside a fuzzing build) have no compile
# command to check them with.
checked=()
skipped=()
for f in "${files[@]}"; do
    if [[ $f == *.cpp ]] && ! grep -qF "\"file\": \"$PWD/$f\"" "$build_dir/compile_commands.json"; then
        skipped+=("$f")
    else
        checked+=("$f")
    fi
done
if [ ${#skipped[@]} -gt 0 ]; then
    echo "not built here, not checked: ${skipped[*]}" >&2
fi
if [ ${#checked[@]} -eq 0 ]; then
    exit 0
fi
echo "clang-tidy: ${#checked[@]} file(s)"
status=0
# Compiler warnings are the build's to judge (-Werror under CI there): here they stay warnings,
# which the checks leave out. clang-tidy counts the warnings it suppressed in every file; only
# findings are worth a line.
printf '%s\0' "${checked[@]}" |
    xargs -0 -n 4 -P "$(nproc)" clang-tidy -p "$build_dir" --quiet --warnings-as-errors='*' \
        --extra-arg=-Wno-error "${options[@]}" 2>&1 |
    { grep -v ' warnings\? generated\.$' || true; } || status=$?
exit "$status"
