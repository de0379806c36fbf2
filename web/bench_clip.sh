#!/usr/bin/env bash
# web/bench_clip.sh [ROUNDS] [ENGINE...]: 10 s clips from the page's clip
# button (a GIF and an MP4) in headless chromium, or the engines named
# (chromium, firefox), beside the native vormistale-shot making the same.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/web/build.sh" >/dev/null
"$here/web/install-test-deps.sh" "$here/build-web"
"$here/tools/install-deps.sh" g++ cmake make pkg-config libpng-dev zlib1g-dev libgif-dev libavformat-dev libavcodec-dev
cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$here/build" -j"$(nproc)" --target vormistale-shot >/dev/null
exec node "$here/web/bench/clip_bench.js" "$here/build-web" "$here/build" "$@"
