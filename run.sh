#!/usr/bin/env bash
# Installs what is missing, builds, and runs the demo beside its texture.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/tools/install-deps.sh" g++ cmake make pkg-config libpng-dev zlib1g-dev libgif-dev libsdl2-dev libx11-dev \
  libgtest-dev libmpfr-dev libbenchmark-dev libstb-dev libimagequant-dev libjpeg62-turbo-dev libexif-dev libavformat-dev libavcodec-dev
cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
# The build's own progress on the error output (the first build takes a while);
# an up-to-date build says nothing, so the picture comes straight up.
cmake --build "$here/build" -j"$(nproc)" --target vormistale vormistale-shot vormistale-texture | { grep --line-buffered -v -e '^\[[ 0-9]*%\] Built target' -e '^gmake' >&2 || true; }
cd "$here/assets"
exec "$here/build/vormistale"
