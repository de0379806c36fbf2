#!/usr/bin/env bash
# web/bench_photo.sh: a 12-megapixel photo made into a texture on the page in
# headless chromium, beside the native vormistale-texture on the same file;
# given the folders of a build before (one holding its vormistale.html, one
# its vormistale-texture), that build too, by turns with this one.
#
#   web/bench_photo.sh [WEB_BEFORE NATIVE_BEFORE]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/web/build.sh" >/dev/null
"$here/web/install-test-deps.sh" "$here/build-web"
"$here/tools/install-deps.sh" g++ cmake make pkg-config libpng-dev zlib1g-dev libsdl2-dev libx11-dev libgif-dev \
  libstb-dev libimagequant-dev libjpeg62-turbo-dev libexif-dev imagemagick
cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$here/build" -j"$(nproc)" --target vormistale-texture >/dev/null
node "$here/web/bench/photo_bench.js" "$here/build-web" "$here/build" "$@"
