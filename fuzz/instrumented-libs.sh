#!/usr/bin/env bash
# fuzz/instrumented-libs.sh DIR: zlib, libpng, libjpeg-turbo, giflib and
# libexif from Debian's own source packages, compiled with clang for the fuzz
# targets: coverage for libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, as the targets themselves. Debian's binary
# libraries carry neither, so the fuzzer would see none of their branches and
# the sanitizers none of their reads. Static libraries and headers go into
# DIR/prefix; a finished prefix is kept, so a second call does nothing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mkdir -p "$1" && cd "$1" && pwd)
prefix=$dir/prefix
packages="zlib libpng1.6 libjpeg-turbo giflib libexif"
flags="-w -g -O1 -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
# A prefix built for this list of packages and these flags is kept.
[ "$(head -n 2 "$prefix/ready" 2>/dev/null)" = "$packages
$flags" ] && exit 0
jobs=${JOBS:-4}
"$here/../tools/debian-source.sh" "$dir" $packages
src=$dir/src
zlib=$(echo "$src"/zlib-*/) png=$(echo "$src"/libpng1.6-*/) jpeg=$(echo "$src"/libjpeg-turbo-*/)
gif=$(echo "$src"/giflib-*/) exif=$(echo "$src"/libexif-*/)
[ -f "$zlib/zlib.h" ] && [ -f "$png/png.h" ] && [ -f "$jpeg/jpeglib.h" ] && [ -f "$gif/gif_lib.h" ] &&
  [ -f "$exif/libexif/exif-data.h" ] || { echo "instrumented-libs: the source packages did not arrive" >&2; exit 1; }

# Built in a scratch prefix and moved into place at the end, so an interrupted
# build leaves nothing that looks finished.
work=$dir/prefix.partial
rm -rf "$work" && mkdir -p "$work/include/libexif" "$work/lib" "$work/obj"
compile() { # compile LIBRARY FLAG... -- SOURCE...: one static library of the sources
  local name=$1 cflags=($flags); shift
  while [ "$1" != -- ]; do cflags+=("$1"); shift; done; shift
  mkdir -p "$work/obj/$name"
  printf '%s\n' "$@" | xargs -P "$jobs" -I{} sh -c \
    'clang "$@" -c "$0" -o "'"$work/obj/$name"'/$(echo "$0" | tr / _).o"' {} "${cflags[@]}"
  ar rcs "$work/lib/lib$name.a" "$work/obj/$name"/*.o
}
echo "building zlib, libpng, libjpeg-turbo, giflib and libexif instrumented for fuzzing" >&2
# What zlib's configure would find here.
compile z -DHAVE_UNISTD_H -DHAVE_STDARG_H -I"$zlib" -- "$zlib"/{adler32,compress,crc32,deflate,gzclose,gzlib,gzread,gzwrite,infback,inffast,inflate,inftrees,trees,uncompr,zutil}.c
cp "$zlib"/{zlib.h,zconf.h} "$work/include/"
cp "$png/scripts/pnglibconf.h.prebuilt" "$png/pnglibconf.h"
compile png -I"$work/include" -- "$png"/{png,pngerror,pngget,pngmem,pngpread,pngread,pngrio,pngrtran,pngrutil,pngset,pngtrans,pngwio,pngwrite,pngwtran,pngwutil}.c
cp "$png"/{png.h,pngconf.h,pnglibconf.h} "$work/include/"
compile gif -I"$gif" -- "$gif"/{dgif_lib,egif_lib,gifalloc,gif_err,gif_font,gif_hash,openbsd-reallocarray,quantize}.c
cp "$gif/gif_lib.h" "$work/include/"
# libjpeg-turbo's own build, with the JPEG 6.2 interface Debian's libjpeg62-turbo has;
# its SIMD code is assembly, which the compiler could not instrument.
cmake -S "$jpeg" -B "$work/obj/jpeg" -DCMAKE_C_COMPILER=clang -DCMAKE_BUILD_TYPE=None -DCMAKE_C_FLAGS="$flags" \
  -DENABLE_SHARED=0 -DWITH_SIMD=0 -DWITH_TURBOJPEG=0 -DREQUIRE_SIMD=0 >/dev/null
cmake --build "$work/obj/jpeg" -j"$jobs" --target jpeg-static >/dev/null
cp "$work/obj/jpeg/libjpeg.a" "$work/lib/"
cp "$jpeg"/{jpeglib.h,jmorecfg.h,jerror.h} "$work/obj/jpeg/jconfig.h" "$work/include/"
# libexif without its translations: the messages are never shown.
printf '#define GETTEXT_PACKAGE "libexif-12"\n#define LOCALEDIR ""\n' >"$work/obj/config.h"
compile exif -I"$work/obj" -I"$exif" -- "$exif"/libexif/*.c "$exif"/libexif/*/*.c
cp "$exif"/libexif/*.h "$work/include/libexif/"
rm -rf "$work/obj"
{ echo "$packages"; echo "$flags"; basename -a "$zlib" "$png" "$jpeg" "$gif" "$exif"; } >"$work/ready"
rm -rf "$prefix" && mv "$work" "$prefix"
