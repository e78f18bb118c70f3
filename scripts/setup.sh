#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, but only those that are missing,
# so that a second run costs nothing.
set -euo pipefail

packages=(
    build-essential dpkg-dev cmake pkg-config python3
    qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-svg-dev libqt6svg6-dev qt6-qpa-plugins
    libgtest-dev libgmock-dev libmodbus-dev mbpoll
    fonts-dejavu-core ccache clang-format clang-tidy clazy git
    python3-xlrd qt6-translations-l10n librsvg2-bin
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo_cmd=(sudo)
    fi
    "${sudo_cmd[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
