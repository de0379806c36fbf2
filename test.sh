#!/usr/bin/env bash
# Installs what is missing, builds with the sanitizers, and runs every test.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# A step that fails (most often a download: Debian's packages, its source
# packages, the browser tests' npm packages) is named in one line after its
# own words, rather than ending the run silently.
step() {
  local what=$1 status=0
  shift
  "$@" || status=$?
  [ $status -eq 0 ] || { echo "./test.sh: $what failed (status $status)" >&2; exit $status; }
}
step "installing the Debian packages (tools/install-deps.sh)" "$here/tools/install-deps.sh" g++ cmake make pkg-config libpng-dev zlib1g-dev libgif-dev libsdl2-dev libx11-dev \
  libgtest-dev libmpfr-dev libbenchmark-dev libstb-dev libimagequant-dev libjpeg62-turbo-dev libexif-dev libavformat-dev libavcodec-dev ffmpeg xvfb xauth xdotool x11-utils imagemagick openbox tmux python3 \
  xterm mlterm kitty rxvt-unicode stterm xfce4-terminal konsole screen procps xfonts-base fonts-dejavu-core \
  clang libclang-rt-14-dev libfuzzer-14-dev g++-aarch64-linux-gnu qemu-user dpkg-dev
# The web page and the node frame tool, for the tests that compare them with the native build.
step "building the web page (web/build.sh, which fetches Debian source packages)" "$here/web/build.sh" >/dev/null
step "fetching the browser tests' npm packages (web/install-test-deps.sh)" "$here/web/install-test-deps.sh" "$here/build-web"
# Line tables are all a sanitizer report needs, and they build much faster than full debug information.
step "configuring the test build" cmake -S "$here" -B "$here/build-test" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DVORMISTALE_SANITIZE=ON >/dev/null
step "building the tests" cmake --build "$here/build-test" -j"$(nproc)"
cd "$here/build-test"
# Tests without a time limit of their own get one: a hang fails, never blocks.
exec ctest --output-on-failure --timeout 300 -j"$(nproc)"
