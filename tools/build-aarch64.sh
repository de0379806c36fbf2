#!/usr/bin/env bash
# tools/build-aarch64.sh [DIR]: installs what is missing and builds the frame
# tool and the demo (terminal and headless; no window) for 64-bit ARM Linux
# with Debian's cross compiler, in DIR (build-aarch64 unless given). zlib,
# libpng and giflib are built for aarch64 from Debian's source packages and
# kept in DIR/libs, so a second build compiles only what changed. On this
# machine the programs run through qemu-user:
#   qemu-aarch64 -L /usr/aarch64-linux-gnu DIR/vormistale-shot 31456 f.png
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(mkdir -p "${1:-$here/build-aarch64}" && cd "${1:-$here/build-aarch64}" && pwd)
"$here/tools/install-deps.sh" g++-aarch64-linux-gnu qemu-user dpkg-dev cmake make
export JOBS=${JOBS:-$(nproc)}
# libpng's NEON filters live in its arm/ folder, which the core sources alone leave out.
"$here/tools/debian-source-libs.sh" "$build/libs" aarch64-linux-gnu-gcc aarch64-linux-gnu-ar -DPNG_ARM_NEON_OPT=0
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/aarch64.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DVORMISTALE_AARCH64_LIBS="$build/libs/prefix" \
    -DVORMISTALE_WINDOW=OFF -DVORMISTALE_TEXTURE_MAKER=OFF -DVORMISTALE_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j"$JOBS" --target vormistale vormistale-shot >/dev/null
