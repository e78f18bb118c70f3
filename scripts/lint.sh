#!/usr/bin/env bash
# Runs clang-tidy with the repository's .clang-tidy and clazy with the checks below; any finding
# of either fails.
#   scripts/lint.sh             every C++ source of src/, tests/, bench/ and tools/ with the
#                               headers they include (takes long)
#   scripts/lint.sh --changed   the C++ files changed against the merge base with origin/main, or
#                               the files of the last commit when there is no origin/main or HEAD
#                               is origin/main itself (a fresh clone); quiet
#                               and successful when none changed (the test command's stage)
#   scripts/lint.sh FILE...     the given files
# With --changed or files, each file counts on its own: a finding in a header that is not one of
# them does not stop a file that merely includes it. Needs the compile commands of a configured
# build (scripts/build.sh) and the clang-tidy and clazy packages.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${TORVANE_BUILD_DIR:-build}
if ! command -v clang-tidy >/dev/null; then
    echo "clang-tidy is not installed (apt-get install clang-tidy)" >&2
    exit 2
fi
if ! command -v clazy-standalone >/dev/null; then
    echo "clazy is not installed (apt-get install clazy)" >&2
    exit 2
fi

sources=('src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' 'tools/*.cpp'
         'tools/*.h')

# Files added, copied, modified or renamed: against the merge base with origin/main when there
# is one, else in the last commit.
changed_files() {
    local base
    # A fresh clone's origin/main is HEAD itself: nothing differs from it, so the last commit's
    # files are checked as without one.
    if git rev-parse -q --verify origin/main >/dev/null &&
        base=$(git merge-base HEAD origin/main 2>/dev/null) &&
        [ "$base" != "$(git rev-parse HEAD)" ]; then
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

mode=all
if [ "${1:-}" = "--changed" ]; then
    mode=each
    mapfile -t files < <(changed_files)
elif [ $# -gt 0 ]; then
    mode=each
    files=("$@")
else
    mapfile -t files < <(git ls-files -- 'src/*.cpp' 'tests/*.cpp' 'bench/*.cpp' 'tools/*.cpp')
fi
if [ ${#files[@]} -eq 0 ]; then
    exit 0
fi

if [ ! -f "$build_dir/compile_commands.json" ]; then
    scripts/build.sh
fi

compiled() {
    grep -qF "\"file\": \"$PWD/$1\"" "$build_dir/compile_commands.json"
}

# A compiled source that includes the header, found in the build's dependency files, so that the
# header is read with the definitions its users have.
including_source() {
    local dep src
    while IFS= read -r dep; do
        src=$(tr -s '\\ \n' '\n' <"$dep" | sed -n 2p)
        src=${src#"$PWD"/}
        while [[ $src == ../* ]]; do
            src=${src#../}
        done
        if compiled "$src"; then
            echo "$src"
            return
        fi
    done < <(grep -rlF --include='*.o.d' -e "../$1" -e "$PWD/$1" "$build_dir" 2>/dev/null || true)
}

# Jobs: a source to run clang-tidy on and the one file whose findings count ("*": the source
# with the headers the configuration admits).
jobs=()
skipped=()
for f in "${files[@]}"; do
    if [[ $f == *.cpp ]]; then
        if compiled "$f"; then
            jobs+=("$f" "$([ $mode = all ] && echo '*' || echo "$f")")
        else
            # The fuzz targets outside a fuzzing build have no compile command to check them with.
            skipped+=("$f")
        fi
    else
        user=$(including_source "$f")
        # A header no compiled source includes is read on its own, with a neighbour's flags.
        jobs+=("${user:-$f}" "$f")
    fi
done
if [ ${#skipped[@]} -gt 0 ]; then
    echo "not built here, not checked: ${skipped[*]}" >&2
fi
if [ ${#jobs[@]} -eq 0 ]; then
    exit 0
fi

# Compiler warnings are the build's to judge (-Werror under CI there): here they stay warnings,
# which the checks leave out. clang-tidy counts the warnings it suppressed in every file; only
# findings are worth a line.
lint_one() {
    local file=$1 counted=$2
    local options=(-p "$build_dir" --quiet --warnings-as-errors='*' --extra-arg=-Wno-error)
    if [ "$counted" != '*' ]; then
        local pattern
        pattern=$(printf '%s' "$counted" | sed 's/[].[^$*+?(){}|\\]/\\&/g')
        options+=(--header-filter="/$pattern\$" --line-filter="[{\"name\":\"/$counted\"}]")
    fi
    clang-tidy "${options[@]}" "$file" 2>&1 | { grep -v ' warnings\? generated\.$' || true; }
    return "${PIPESTATUS[0]}"
}

# clazy's levels 0 and 1: the Qt faults of the kind a review finds late (Latin-1 views of UTF-8
# text, arg() chains, detaching loops and temporaries, lambdas in connects that outlive what they
# capture, connects without a context). Left out: non-pod-global-static, as the tables of texts
# are constant data at namespace scope by design, and qstring-ref, whose advice (midRef) is gone
# in Qt 6.
clazy_checks=level1,no-non-pod-global-static,no-qstring-ref

# clazy reports the main file whatever the header filter says, so its findings are picked by the
# file they are in.
clazy_one() {
    local file=$1 counted=$2 header where
    if [ "$counted" = '*' ]; then
        header="^$PWD/(src|tests|bench|tools)/"
        where="$PWD/(src|tests|bench|tools)/[^:]*"
    else
        where="$PWD/$(printf '%s' "$counted" | sed 's/[].[^$*+?(){}|\\]/\\&/g')"
        header="^$where\$"
    fi
    local found
    found=$(clazy-standalone -p "$build_dir" --checks="$clazy_checks" --header-filter="$header" \
        --extra-arg=-Wno-error --extra-arg=-ferror-limit=0 "$file" 2>&1 |
        grep -E "^$where:[0-9]+:[0-9]+: (warning|error): .*\[-Wclazy-" | sort -u || true)
    if [ -n "$found" ]; then
        printf '%s\n' "$found"
        return 1
    fi
}

check_one() {
    local status=0
    lint_one "$1" "$2" || status=$?
    clazy_one "$1" "$2" || status=$?
    return "$status"
}
export -f lint_one clazy_one check_one
export build_dir clazy_checks

echo "clang-tidy and clazy: $((${#jobs[@]} / 2)) file(s)"
status=0
printf '%s\0' "${jobs[@]}" | xargs -0 -n 2 -P "$(nproc)" bash -c 'check_one "$0" "$1"' || status=$?
exit "$status"
