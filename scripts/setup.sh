#!/usr/bin/env bash
# Installs what building and testing qvsearch needs on Debian 12, if anything is missing.
# Run as root (or as a user with sudo). Does nothing when every package is installed already.
set -euo pipefail

PACKAGES=(
    cmake ninja-build g++ ccache pkg-config
    qt6-base-dev libqt6sql6-sqlite libqt6sql6-psql qt6-qpa-plugins
    libpugixml-dev libsqlite3-dev libpq-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    postgresql-15 tzdata fonts-dejavu-core zip unzip
    xvfb xdotool imagemagick
    qt6-httpserver-dev chromium chromium-driver doxygen
    qt6-websockets-dev
)

missing=()
for package in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q '^install ok installed$'; then
        missing+=("$package")
    fi
done

if [ "${#missing[@]}" -eq 0 ]; then
    echo "setup: all packages are installed."
    exit 0
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null 2>&1 || { echo "setup: run as root (missing: ${missing[*]})" >&2; exit 1; }
    as_root=(sudo)
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update
"${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
