#!/usr/bin/env bash
# web/wasm-libs.sh DIR: zlib, libpng and giflib for WebAssembly, built with
# emcc from Debian's own source packages into DIR/prefix (include/, lib/);
# a finished prefix is kept, so a second call does nothing.
exec "$(dirname "$0")/../tools/debian-source-libs.sh" "$1" emcc emar
