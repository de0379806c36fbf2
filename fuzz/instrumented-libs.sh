#!/usr/bin/env bash
# fuzz/instrumented-libs.sh DIR: zlib, libpng, giflib, libjpeg-turbo and
# libexif from Debian's own source packages, compiled with clang for the fuzz
# targets: coverage for libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, as the targets themselves. Debian's binary
# libraries carry neither, so the fuzzer would see none of their branches and
# the sanitizers none of their reads. Static libraries and headers go into
# DIR/prefix; a finished prefix is kept, so a second call does nothing.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=$(mkdir -p "$1" && cd "$1" && pwd)
prefix=$dir/prefix
packages="libjpeg-turbo libexif"
flags="-w -g -O1 -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
# zlib, libpng and giflib as for the other machines the project builds for.
JOBS=${JOBS:-4} "$here/tools/debian-source-libs.sh" "$dir/base" clang ar $flags
# A prefix built for these packages, these flags and that base is kept.
key="$packages $flags $(sha256sum <"$dir/base/prefix/ready" | cut -c 1-16)"
[ "$(head -n 1 "$prefix/ready" 2>/dev/null)" = "$key" ] && exit 0
jobs=${JOBS:-4}
"$here/tools/debian-source.sh" "$dir" $packages
jpeg=$(echo "$dir"/src/libjpeg-turbo-*/) exif=$(echo "$dir"/src/libexif-*/)
[ -f "$jpeg/jpeglib.h" ] && [ -f "$exif/libexif/exif-data.h" ] || { echo "instrumented-libs: the source packages did not arrive" >&2; exit 1; }

# Built in a scratch prefix and moved into place at the end, so an interrupted
# build leaves nothing that looks finished.
work=$dir/prefix.partial
rm -rf "$work" && mkdir -p "$work/include/libexif" "$work/lib" "$work/obj/exif"
cp -r "$dir/base/prefix/include/." "$work/include/" && cp "$dir/base/prefix/lib/"*.a "$work/lib/"
echo "building libjpeg-turbo and libexif instrumented for fuzzing" >&2
# libjpeg-turbo's own build, with the JPEG 6.2 interface Debian's libjpeg62-turbo has;
# its SIMD code is assembly, which the compiler could not instrument.
cmake -S "$jpeg" -B "$work/obj/jpeg" -DCMAKE_C_COMPILER=clang -DCMAKE_BUILD_TYPE=None -DCMAKE_C_FLAGS="$flags" \
  -DENABLE_SHARED=0 -DWITH_SIMD=0 -DWITH_TURBOJPEG=0 -DREQUIRE_SIMD=0 >/dev/null
cmake --build "$work/obj/jpeg" -j"$jobs" --target jpeg-static >/dev/null
cp "$work/obj/jpeg/libjpeg.a" "$work/lib/"
cp "$jpeg"/{jpeglib.h,jmorecfg.h,jerror.h} "$work/obj/jpeg/jconfig.h" "$work/include/"
# libexif without its translations: the messages are never shown.
printf '#define GETTEXT_PACKAGE "libexif-12"\n#define LOCALEDIR ""\n' >"$work/obj/config.h"
printf '%s\n' "$exif"/libexif/*.c "$exif"/libexif/*/*.c | xargs -P "$jobs" -I{} sh -c \
  'clang "$@" -c "$0" -o "'"$work/obj/exif"'/$(echo "$0" | tr / _).o"' {} $flags -I"$work/obj" -I"$exif"
ar rcs "$work/lib/libexif.a" "$work/obj/exif"/*.o
cp "$exif"/libexif/*.h "$work/include/libexif/"
rm -rf "$work/obj"
{ echo "$key"; basename -a "$jpeg" "$exif"; } >"$work/ready"
rm -rf "$prefix" && mv "$work" "$prefix"
