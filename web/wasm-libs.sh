#!/usr/bin/env bash
# web/wasm-libs.sh DIR: zlib, libpng and giflib for WebAssembly, built with
# emcc from Debian's own source packages into DIR/prefix (include/, lib/).
# The sources come through tools/debian-source.sh, which leaves the machine's
# apt configuration alone. A finished prefix is kept: a second call does nothing.
set -euo pipefail
dir=$(mkdir -p "$1" && cd "$1" && pwd)
prefix=$dir/prefix
packages="zlib libpng1.6 giflib"
# A prefix built for this list of packages is kept.
[ "$(head -n 1 "$prefix/ready" 2>/dev/null)" = "$packages" ] && exit 0
jobs=${JOBS:-$(nproc)}

"$(dirname "$0")/../tools/debian-source.sh" "$dir" $packages
src=$dir/src
zlib=$(echo "$src"/zlib-*/)
png=$(echo "$src"/libpng1.6-*/)
gif=$(echo "$src"/giflib-*/)
[ -f "$zlib/zlib.h" ] && [ -f "$png/png.h" ] && [ -f "$gif/gif_lib.h" ] || { echo "wasm-libs: the source packages did not arrive" >&2; exit 1; }

# Built in a scratch prefix and moved into place at the end, so an interrupted
# build leaves nothing that looks finished.
work=$dir/prefix.partial
rm -rf "$work" && mkdir -p "$work/include" "$work/lib" "$work/obj/z" "$work/obj/png" "$work/obj/gif"
compile() { # compile OBJDIR FLAG... -- SOURCE...
  local out=$1 flags=(-O2 -ffp-contract=off); shift
  while [ "$1" != -- ]; do flags+=("$1"); shift; done; shift
  printf '%s\n' "$@" | xargs -P "$jobs" -I{} sh -c 'emcc "$@" -c "$0" -o "'"$out"'/$(basename "$0" .c).o"' {} "${flags[@]}"
}
echo "building zlib, libpng and giflib for WebAssembly" >&2
# What zlib's configure would find here.
compile "$work/obj/z" -DHAVE_UNISTD_H -DHAVE_STDARG_H -I"$zlib" -- "$zlib"/{adler32,compress,crc32,deflate,gzclose,gzlib,gzread,gzwrite,infback,inffast,inflate,inftrees,trees,uncompr,zutil}.c
emar rcs "$work/lib/libz.a" "$work"/obj/z/*.o
cp "$zlib"/{zlib.h,zconf.h} "$work/include/"
cp "$png/scripts/pnglibconf.h.prebuilt" "$png/pnglibconf.h"
compile "$work/obj/png" -I"$work/include" --  "$png"/{png,pngerror,pngget,pngmem,pngpread,pngread,pngrio,pngrtran,pngrutil,pngset,pngtrans,pngwio,pngwrite,pngwtran,pngwutil}.c
emar rcs "$work/lib/libpng.a" "$work"/obj/png/*.o
cp "$png"/{png.h,pngconf.h,pnglibconf.h} "$work/include/"
compile "$work/obj/gif" -I"$gif" -- "$gif"/{dgif_lib,egif_lib,gifalloc,gif_err,gif_font,gif_hash,openbsd-reallocarray,quantize}.c
emar rcs "$work/lib/libgif.a" "$work"/obj/gif/*.o
cp "$gif/gif_lib.h" "$work/include/"
rm -rf "$work/obj"
{ echo "$packages"; basename -a "$zlib" "$png" "$gif"; } >"$work/ready"
rm -rf "$prefix" && mv "$work" "$prefix"
