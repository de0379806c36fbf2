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
# What the page bundles from npm (web/bundle/), from its committed lock file,
# installed again only when that has changed.
command -v npm >/dev/null || "$here/tools/install-deps.sh" npm
bundle=$(mkdir -p "$build/bundle" && cd "$build/bundle" && pwd)
if ! cmp -s "$here/web/bundle/package-lock.json" "$bundle/package-lock.json" || [ ! -d "$bundle/node_modules/mp4-muxer" ]; then
  cp "$here/web/bundle/package.json" "$here/web/bundle/package-lock.json" "$bundle/"
  (cd "$bundle" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
fi
emcmake cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVORMISTALE_WEB_LIBS="$build/wasm-libs/prefix" \
  -DVORMISTALE_WEB_MAKER_LIBS="$build/wasm-libs/maker/prefix" \
  -DVORMISTALE_WEB_MP4_MUXER="$bundle/node_modules/mp4-muxer/build/mp4-muxer.js" \
  >/dev/null 2> >(grep -v "^configure: " >&2)
cmake --build "$build" -j"$JOBS" >/dev/null
echo "$build/vormistale.html"
