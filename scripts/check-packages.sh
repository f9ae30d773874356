#!/usr/bin/env bash
# Builds the Debian packages (cpack -G DEB) and proves them in a fresh Debian 12 root: installs
# them there with apt, makes and searches a demo notebook with `qvsearch demo`, and builds and
# runs the example host against the development package. Needs root (debootstrap, chroot) and
# Debian's package mirror; takes minutes, mostly the first debootstrap and apt downloads.
#
#   scripts/check-packages.sh [build-dir] [root-dir]
#
# build-dir (default build-packages) is configured for the /usr prefix without tests;
# root-dir (default /var/tmp/qvsearch-deb12) is made by debootstrap when it does not exist yet
# and kept for the next run.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$here/build-packages}")
root=$(realpath -m "${2:-/var/tmp/qvsearch-deb12}")
mirror=${QVSEARCH_DEBIAN_MIRROR:-$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources \
    2>/dev/null | head -n 1)}

step() { printf '\n== %s\n' "$*"; }

step "Building the packages in $build"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_INSTALL_PREFIX=/usr -DQVSEARCH_BUILD_TESTS=OFF -DQVSEARCH_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "${JOBS:-2}"
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >/dev/null)
for deb in "$build"/*.deb; do
    printf '%s\n' "$(basename "$deb")"
    dpkg-deb --field "$deb" Package Version Depends | sed 's/^/    /'
done

if [ ! -x "$root/usr/bin/apt-get" ]; then
    step "Making a Debian 12 root in $root"
    debootstrap --variant=minbase bookworm "$root" "$mirror" >/dev/null
fi

mounted=()
cleanup() {
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount "${mounted[$i]}" || true; done
}
trap cleanup EXIT
for fs in proc dev; do
    if ! mountpoint -q "$root/$fs"; then
        if [ "$fs" = proc ]; then mount -t proc proc "$root/proc"; else mount --bind /dev "$root/dev"; fi
        mounted+=("$root/$fs")
    fi
done
cp /etc/resolv.conf "$root/etc/resolv.conf"
rm -rf "$root/tmp/qvsearch-debs" "$root/tmp/qvsearch-check"
mkdir -p "$root/tmp/qvsearch-debs" "$root/tmp/qvsearch-check"
cp "$build"/*.deb "$root/tmp/qvsearch-debs/"

in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive QT_QPA_PLATFORM=offscreen "$@"; }

step "Installing the packages with apt"
in_root apt-get update -qq
in_root sh -c 'apt-get install -y -qq --no-install-recommends /tmp/qvsearch-debs/*.deb \
    cmake g++ make pkg-config >/dev/null'
in_root dpkg-query -W 'libqvsearchengine9*' qvsearch

step "qvsearch demo"
in_root sh -c 'cd /tmp/qvsearch-check && qvsearch demo'

step "The example host, built against the development package"
in_root sh -c 'cp -r /usr/share/QVSearchEngine9/examples/sqlite-host /tmp/qvsearch-check/ &&
    cmake -S /tmp/qvsearch-check/sqlite-host -B /tmp/qvsearch-check/build >/dev/null &&
    cmake --build /tmp/qvsearch-check/build >/dev/null &&
    /tmp/qvsearch-check/build/example_host /tmp/qvsearch-check/example.db'

step "pkg-config and debug information"
in_root pkg-config --modversion QVSearchEngine9
in_root pkg-config --variable=schemadir QVSearchEngine9
in_root sh -c 'objdump -h /usr/lib/x86_64-linux-gnu/libQVSearchEngine9.so.0 | grep -c "debug_info" || true'
in_root sh -c 'ls /usr/lib/debug/usr/lib/x86_64-linux-gnu/ /usr/lib/debug/usr/bin/'

step "All package checks passed"
