#!/usr/bin/env bash
# web/bench.sh: one frame's work (prepare, clear, draw, copy) in WebAssembly
# under node, beside the same work in the native Release build, in one run.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/web/build.sh" >/dev/null
"$here/tools/install-deps.sh" g++ cmake make pkg-config libpng-dev zlib1g-dev libsdl2-dev libbenchmark-dev
cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$here/build" -j"$(nproc)" --target vormistale_bench >/dev/null
echo "WebAssembly (node $(node --version)):"
node "$here/build-web/vormistale-frame-bench.js"
echo "native:"
cd "$here/assets"
"$here/build/bench/vormistale_bench" --benchmark_filter='^(wholeFrame|frameFloor)$' 2>/dev/null | grep -E '^(wholeFrame|frameFloor)'
