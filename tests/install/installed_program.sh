#!/usr/bin/env bash
# Installs the build into a temporary prefix and runs the installed programs from there, away
# from the build tree: the version, a compare of delivered templates, and a backup of the
# installed simulated drive, which needs the register map and a template from the installed
# system files. Nothing may be written under the prefix.
#   installed_program.sh BUILD_DIR VERSION_HEADER
set -euo pipefail

build=$(realpath "$1")
header=$(realpath "$2")
work=$(mktemp -d)
sim_pid=
cleanup() {
    if [ -n "$sim_pid" ]; then kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
bin=$prefix/bin
sys=$prefix/share/torvane/SysFiles
[ -x "$bin/torvane" ] && [ -x "$bin/torvane-drivesim" ] || fail "programs not installed in bin/"
[ -x "$prefix/libexec/torvane-gui" ] || fail "the window program is not installed in libexec/"
[ -f "$sys/Com_Param_Table.xml" ] && [ -f "$sys/TORVANE.HLP" ] || fail "system files not in $sys"
[ ! -e "$bin/SysFiles" ] || fail "system files beside the installed executable"

# A user of its own and a folder that is neither the build tree nor the prefix.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/run
export QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$work/cwd"
chmod 700 "$XDG_RUNTIME_DIR"
cd "$work/cwd"
snapshot() { find "$prefix" -printf '%p %s %T@ %m\n' | sort; }
before=$(snapshot)

version=$(sed -n 's/^#define TORVANE_VERSION "\(.*\)"$/\1/p' "$header")
description=$(sed -n 's/^#define TORVANE_BUILD_DESCRIPTION "\(.*\)"$/\1/p' "$header")
[ -n "$version" ] || fail "no version in $header"
expected="Torvane $version"
[ -z "$description" ] || expected="$expected ($description)"
actual=$("$bin/torvane" --version)
[ "$actual" = "$expected" ] || fail "--version printed '$actual', expected '$expected'"

status=0
out=$("$bin/torvane" --compare "$sys/def_VIC.stp" "$sys/def_VIC.stp") || status=$?
[ "$status" -eq 0 ] && [ -z "$out" ] || fail "a template compared with itself: exit $status, '$out'"
status=0
"$bin/torvane" --compare "$sys/def_VIC.stp" "$sys/def_VIO.stp" >/dev/null 2>"$work/err" || status=$?
[ "$status" -eq 2 ] && grep -q 'VIO' "$work/err" || fail "templates of two types: exit $status, $(cat "$work/err")"

# The installed simulated drive and a backup of it: both programs read the installed map and
# templates, since there are none beside them.
"$bin/torvane-drivesim" --type VIC --size 4 --mode rtu --pty "$work/drive" </dev/null >"$work/sim.log" 2>&1 &
sim_pid=$!
for _ in $(seq 100); do [ -e "$work/drive" ] && break; sleep 0.1; done
[ -e "$work/drive" ] || fail "the simulated drive did not start: $(cat "$work/sim.log")"
status=0
"$bin/torvane" backup --port "$work/drive" --framing rtu --baud 19200 "$work/backup.xml" \
    >/dev/null 2>"$work/err" || status=$?
[ "$status" -eq 0 ] || fail "backup: exit $status, $(cat "$work/err")"
grep -q '<SchemaType>2</SchemaType>' "$work/backup.xml" || fail "the backup is no VIC schema"
status=0
out=$("$bin/torvane" --compare "$work/backup.xml" "$sys/def_VIC.stp") || status=$?
[ "$status" -le 1 ] || fail "the backup cannot be compared with its template: exit $status"

# Without a command, the installed command line hands over to the installed window program.
"$bin/torvane" </dev/null >"$work/window.log" 2>&1 &
window_pid=$!
expected_window=$(realpath "$prefix/libexec/torvane-gui")
running=
for _ in $(seq 100); do
    running=$(readlink "/proc/$window_pid/exe" || true)
    [ "$running" = "$expected_window" ] && break
    sleep 0.1
done
kill "$window_pid" 2>/dev/null || true
wait "$window_pid" 2>/dev/null || true
[ "$running" = "$expected_window" ] ||
    fail "no window program running from libexec/ (ran '$running'): $(cat "$work/window.log")"

after=$(snapshot)
[ "$before" = "$after" ] || fail "written under the prefix: $(diff <(echo "$before") <(echo "$after"))"
echo "installed programs ran from $prefix"
