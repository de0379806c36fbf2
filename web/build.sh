#!/usr/bin/env bash
# web/build.sh: installs what is missing, builds the demo as one web page
# (build-web/vormistale.html) and the frame tool for node
# (build-web/vormistale-shot.js), and prints the page's path.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${VORMISTALE_WEB_BUILD:-$here/build-web}
"$here/tools/install-deps.sh" emscripten node-acorn nodejs dpkg-dev cmake make libstb-dev
# Emscripten's JavaScript optimiser loads acorn from Debian's node modules.
acorn=$(dpkg -L node-acorn | grep '/acorn/package.json$' | head -n 1)
export NODE_PATH=$(dirname "$(dirname "$acorn")")${NODE_PATH:+:$NODE_PATH}
export JOBS=${JOBS:-$(nproc)}
"$here/web/wasm-libs.sh" "$build/wasm-libs"
emcmake cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVORMISTALE_WEB_LIBS="$build/wasm-libs/prefix" \
  -DVORMISTALE_WEB_MAKER_LIBS="$build/wasm-libs/maker/prefix" \
  >/dev/null 2> >(grep -v "^configure: " >&2)
cmake --build "$build" -j"$JOBS" >/dev/null
echo "$build/vormistale.html"
