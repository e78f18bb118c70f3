#!/usr/bin/env bash
# Installs what is missing, builds and starts Torvane from the build tree.
#   scripts/run.sh [ARGS...]          the program alone
#   scripts/run.sh --demo [ARGS...]   a simulated drive behind "Port 1" first, then the program,
#                                     whose new schemas connect to it as they are; the drive
#                                     stops when the program ends. TORVANE_DEMO_ARGS adds
#                                     simulator options (e.g. "--type SIO --size 2").
set -euo pipefail
cd "$(dirname "$0")/.."
demo=false
if [ "${1:-}" = "--demo" ]; then
    demo=true
    shift
fi
scripts/setup.sh
scripts/build.sh
bin="${TORVANE_BUILD_DIR:-build}/bin"
if ! $demo; then
    exec "$bin/torvane" "$@"
fi

dir=$(mktemp -d)
# The simulator reads console commands from a pipe kept open by this script; its answers
# and its ready line go to a log.
mkfifo "$dir/console"
"$bin/torvane-drivesim" --pty "$dir/drive" ${TORVANE_DEMO_ARGS:-} <"$dir/console" >"$dir/drivesim.log" 2>&1 &
sim=$!
exec 3>"$dir/console"
cleanup() {
    echo quit >&3 2>/dev/null || true
    exec 3>&- || true
    sleep 0.3
    kill "$sim" 2>/dev/null || true
    wait "$sim" 2>/dev/null || true
    rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP
for _ in $(seq 50); do
    grep -q ready "$dir/drivesim.log" 2>/dev/null && break
    if ! kill -0 "$sim" 2>/dev/null; then
        cat "$dir/drivesim.log" >&2
        exit 1
    fi
    sleep 0.1
done
echo "Simulated drive on Port 1 ($dir/drive): $(grep ready "$dir/drivesim.log")"
echo "Its console: echo 'status 8 1' > $dir/console   (answers in $dir/drivesim.log)"
export TORVANE_PORT1="$dir/drive"
# The simulator's framing, speed and address for the windows of this run that have no
# settings of their own: the first "Соединиться с ПЧ" reaches it.
line=$(sed -n 's/^torvane-drivesim line: //p' "$dir/drivesim.log")
export TORVANE_LINK="port=1 $line"
echo "Its line: $TORVANE_LINK (for schemas without connection settings of their own)"
"$bin/torvane" "$@"
