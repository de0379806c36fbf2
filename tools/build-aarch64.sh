#!/usr/bin/env bash
# tools/build-aarch64.sh [--window] [DIR]: installs what is missing and builds
# the frame tool and the demo for 64-bit ARM Linux with Debian's cross
# compiler, in DIR (build-aarch64 unless given). zlib, libpng and giflib are
# built for aarch64 from Debian's source packages and kept in DIR/libs, so a
# second build compiles only what changed.
#
# Without --window the demo shows its picture in the terminal or nowhere. With
# it, Debian's arm64 packages of SDL2 and Xlib, and what they need at run time,
# are unpacked (not installed) into DIR/root to link against. On this machine
# the programs run through qemu-user:
#   qemu-aarch64 -L /usr/aarch64-linux-gnu DIR/vormistale-shot 31456 f.png
#   qemu-aarch64 -L DIR/root DIR/vormistale          (a --window build)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
window=OFF
[ "${1:-}" = --window ] && window=ON && shift
build=$(mkdir -p "${1:-$here/build-aarch64}" && cd "${1:-$here/build-aarch64}" && pwd)
"$here/tools/install-deps.sh" g++-aarch64-linux-gnu qemu-user dpkg-dev cmake make
export JOBS=${JOBS:-$(nproc)}
# libpng's NEON filters live in its arm/ folder, which the core sources alone leave out.
"$here/tools/debian-source-libs.sh" "$build/libs" aarch64-linux-gnu-gcc aarch64-linux-gnu-ar -DPNG_ARM_NEON_OPT=0
root=''
if [ $window = ON ]; then
  "$here/tools/debian-binary-root.sh" "$build" arm64 libsdl2-2.0-0 libx11-6 libstdc++6 \
    --alone libsdl2-dev libx11-dev x11proto-dev libxcb1-dev libxau-dev libxdmcp-dev libpthread-stubs0-dev
  root=$build/root
fi
cmake -S "$here" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/aarch64.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DVORMISTALE_AARCH64_LIBS="$build/libs/prefix" -DVORMISTALE_AARCH64_ROOT="$root" -DVORMISTALE_WINDOW=$window \
  -DVORMISTALE_TEXTURE_MAKER=OFF -DVORMISTALE_TESTS=OFF >/dev/null
cmake --build "$build" -j"$JOBS" --target vormistale vormistale-shot >/dev/null
