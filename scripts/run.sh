#!/usr/bin/env bash
# Installs what is missing, builds and starts Torvane from the build tree.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
exec "${TORVANE_BUILD_DIR:-build}/bin/torvane" "$@"
