#!/usr/bin/env bash
# Builds the Debian package build/torvane_<version>_amd64.deb: the program and the simulated
# drive in a build of their own (build-package/, installed under /usr, no tests), packed by
# CPack. Install it with: sudo apt-get install ./build/torvane_<version>_amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
bash scripts/setup.sh

build_dir=${TORVANE_PACKAGE_BUILD_DIR:-build-package}
# Packing builds only the targets below, not everything a plain install would build first.
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
    -DTORVANE_BUILD_TESTS=OFF -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
targets=(torvane torvane-gui torvane-drivesim torvane_manual)
if grep -q '^TORVANE_RSVG_CONVERT:FILEPATH=/' "$build_dir/CMakeCache.txt"; then
    targets+=(torvane_icons)
fi
cmake --build "$build_dir" --target "${targets[@]}" -j2

mkdir -p build
(cd "$build_dir" && cpack -G DEB -B "$root/build/cpack" >/dev/null)
deb=$(ls -t build/cpack/torvane_*_*.deb | head -n 1)
mv -f "$deb" build/
echo "built build/$(basename "$deb")"
