#!/usr/bin/env bash
# web/wasm-libs.sh DIR: zlib, libpng, giflib and libimagequant for WebAssembly,
# built with emcc from Debian's own source packages into DIR/prefix (include/,
# lib/), and stb's resizer from the machine's own libstb-dev headers.
# The sources come through apt-get source with a source list, package lists
# and cache of DIR's own, so the machine's apt configuration is neither read
# for sources nor changed. A finished prefix is kept: a second call does nothing.
set -euo pipefail
dir=$(mkdir -p "$1" && cd "$1" && pwd)
prefix=$dir/prefix
packages="zlib libpng1.6 giflib libimagequant"
# A prefix built for this list of packages by this very script is kept.
key="$packages $(sha256sum <"$0" | cut -c 1-16)"
[ "$(head -n 1 "$prefix/ready" 2>/dev/null)" = "$key" ] && exit 0
jobs=${JOBS:-$(nproc)}

# The machine's own Debian mirror (its first stanza: the main archive and its
# updates), asked for source packages instead of binary ones.
apt=$dir/apt
rm -rf "$apt" && mkdir -p "$apt/parts" "$apt/lists/partial" "$apt/cache/archives/partial"
mirror=/etc/apt/sources.list.d/debian.sources
if [ -f "$mirror" ]; then
  awk 'BEGIN { RS = ""; ORS = "\n\n" } NR == 1' "$mirror" | sed 's/^Types: deb$/Types: deb-src/' >"$apt/parts/debian-src.sources"
else
  grep -h '^deb ' /etc/apt/sources.list | head -n 1 | sed 's/^deb /deb-src /' >"$apt/parts/debian-src.list"
fi
aptopts=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt/parts"
         -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache")
echo "fetching the $packages source packages" >&2
apt-get "${aptopts[@]}" update -qq
src=$dir/src
rm -rf "$src" && mkdir -p "$src"
(cd "$src" && apt-get "${aptopts[@]}" source -qq $packages 2>&1 | grep -v -e '^dpkg-source: info' -e 'unsandboxed' >&2 || true)
zlib=$(echo "$src"/zlib-*/)
png=$(echo "$src"/libpng1.6-*/)
gif=$(echo "$src"/giflib-*/)
liq=$(echo "$src"/libimagequant-*/)
stb=/usr/include/stb
[ -f "$zlib/zlib.h" ] && [ -f "$png/png.h" ] && [ -f "$gif/gif_lib.h" ] && [ -f "$liq/libimagequant.h" ] || { echo "wasm-libs: the source packages did not arrive" >&2; exit 1; }

# Built in a scratch prefix and moved into place at the end, so an interrupted
# build leaves nothing that looks finished.
work=$dir/prefix.partial
rm -rf "$work" && mkdir -p "$work/include" "$work/lib" "$work/obj/z" "$work/obj/png" "$work/obj/gif" "$work/obj/liq" "$work/obj/stb"
compile() { # compile OBJDIR FLAG... -- SOURCE...
  local out=$1 flags=(-O2 -ffp-contract=off); shift
  while [ "$1" != -- ]; do flags+=("$1"); shift; done; shift
  printf '%s\n' "$@" | xargs -P "$jobs" -I{} sh -c 'emcc "$@" -c "$0" -o "'"$out"'/$(basename "$0" .c).o"' {} "${flags[@]}"
}
echo "building zlib, libpng, giflib and libimagequant for WebAssembly" >&2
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
# libimagequant as Debian builds it for amd64 (its configure with --enable-sse:
# -O3, no math errno, the SSE colour distance), so that the page's texture
# maker chooses the very palette the native one does: WebAssembly's SIMD
# stands in for SSE, adding the three channels in the same order. Its test for
# SSE asks the CPU unless the target is x86-64; here SIMD is known to be there.
# One change: the first block of the colour hash's memory pool. For a list of
# colours it is sized from the list's length squared, which wraps around in
# 32 bits to anything up to gigabytes: the native library asks for it and the
# system hands out untouched pages, but WebAssembly's memory cannot grow that
# far. A pool that fills up chains another, so a first block of at most 2^20
# colours holds the same hash, and the same palette comes of it.
sed -i 's/buckets_size + estimated_colors \* sizeof(struct acolorhist_arr_item)/buckets_size + MIN(estimated_colors, 1u << 20) * sizeof(struct acolorhist_arr_item)/' "$liq/pam.c"
grep -q 'MIN(estimated_colors, 1u << 20)' "$liq/pam.c" || { echo "wasm-libs: libimagequant's pam.c is not the one this script knows" >&2; exit 1; }
compile "$work/obj/liq" -O3 -std=c99 -DNDEBUG -fno-math-errno -funroll-loops -msimd128 -msse -DUSE_SSE=1 -D__amd64 \
  -I"$liq" -- "$liq"/{pam,mediancut,blur,mempool,kmeans,nearest,libimagequant}.c
emar rcs "$work/lib/libimagequant.a" "$work"/obj/liq/*.o
cp "$liq/libimagequant.h" "$work/include/"
# stb's resizer is a header library: its implementation compiled once, as libstb does.
mkdir -p "$work/include/stb"
printf '#define STB_IMAGE_RESIZE_IMPLEMENTATION\n#include <stb_image_resize.h>\n' >"$work/obj/stb/stb_image_resize.c"
compile "$work/obj/stb" -I"$stb" -- "$work/obj/stb/stb_image_resize.c"
emar rcs "$work/lib/libstb_image_resize.a" "$work"/obj/stb/stb_image_resize.o
cp "$stb/stb_image_resize.h" "$work/include/stb/"
rm -rf "$work/obj"
{ echo "$key"; basename -a "$zlib" "$png" "$gif" "$liq"; dpkg-query -W -f='libstb-dev ${Version}\n' libstb-dev; } >"$work/ready"
rm -rf "$prefix" && mv "$work" "$prefix"
