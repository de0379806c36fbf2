#!/usr/bin/env bash
# tools/debian-source-libs.sh DIR CC AR [FLAG...]: zlib, libpng and giflib
# from Debian's own source packages, compiled with the C compiler CC (and the
# FLAGs) and archived with AR into static libraries in DIR/prefix (include/,
# lib/), for a machine whose Debian packages this one cannot install: emcc for
# WebAssembly (web/wasm-libs.sh), a cross compiler for another processor
# (tools/build-aarch64.sh).
# The sources come through tools/debian-source.sh, which leaves the machine's
# apt configuration alone. A finished prefix is kept: a second call with the
# same compiler and flags does nothing.
set -euo pipefail
dir=$(mkdir -p "$1" && cd "$1" && pwd)
cc=$2 ar=$3
shift 3
prefix=$dir/prefix
packages="zlib libpng1.6 giflib"
build="$cc${*:+ $*}"
# A prefix built for this list of packages, with this compiler and these flags, is kept.
[ "$(head -n 2 "$prefix/ready" 2>/dev/null)" = "$packages"$'\n'"$build" ] && exit 0
jobs=${JOBS:-$(nproc)}

"$(dirname "$0")/debian-source.sh" "$dir" $packages
src=$dir/src
zlib=$(echo "$src"/zlib-*/)
png=$(echo "$src"/libpng1.6-*/)
gif=$(echo "$src"/giflib-*/)
[ -f "$zlib/zlib.h" ] && [ -f "$png/png.h" ] && [ -f "$gif/gif_lib.h" ] || { echo "$(basename "$0"): the source packages did not arrive" >&2; exit 1; }

# Built in a scratch prefix and moved into place at the end, so an interrupted
# build leaves nothing that looks finished.
work=$dir/prefix.partial
rm -rf "$work" && mkdir -p "$work/include" "$work/lib" "$work/obj/z" "$work/obj/png" "$work/obj/gif"
compile() { # compile OBJDIR FLAG... -- SOURCE...
  local out=$1 flags=(-O2 -ffp-contract=off "${extra[@]}"); shift
  while [ "$1" != -- ]; do flags+=("$1"); shift; done; shift
  printf '%s\n' "$@" | CC=$cc xargs -P "$jobs" -I{} sh -c '$CC "$@" -c "$0" -o "'"$out"'/$(basename "$0" .c).o"' {} "${flags[@]}"
}
extra=("$@")
echo "building zlib, libpng and giflib with $cc" >&2
# What zlib's configure would find here.
compile "$work/obj/z" -DHAVE_UNISTD_H -DHAVE_STDARG_H -I"$zlib" -- "$zlib"/{adler32,compress,crc32,deflate,gzclose,gzlib,gzread,gzwrite,infback,inffast,inflate,inftrees,trees,uncompr,zutil}.c
"$ar" rcs "$work/lib/libz.a" "$work"/obj/z/*.o
cp "$zlib"/{zlib.h,zconf.h} "$work/include/"
cp "$png/scripts/pnglibconf.h.prebuilt" "$png/pnglibconf.h"
compile "$work/obj/png" -I"$work/include" --  "$png"/{png,pngerror,pngget,pngmem,pngpread,pngread,pngrio,pngrtran,pngrutil,pngset,pngtrans,pngwio,pngwrite,pngwtran,pngwutil}.c
"$ar" rcs "$work/lib/libpng.a" "$work"/obj/png/*.o
cp "$png"/{png.h,pngconf.h,pnglibconf.h} "$work/include/"
compile "$work/obj/gif" -I"$gif" -- "$gif"/{dgif_lib,egif_lib,gifalloc,gif_err,gif_font,gif_hash,openbsd-reallocarray,quantize}.c
"$ar" rcs "$work/lib/libgif.a" "$work"/obj/gif/*.o
cp "$gif/gif_lib.h" "$work/include/"
rm -rf "$work/obj"
{ echo "$packages"; echo "$build"; basename -a "$zlib" "$png" "$gif"; } >"$work/ready"
rm -rf "$prefix" && mv "$work" "$prefix"
