#!/usr/bin/env bash
# web/wasm-libs.sh DIR: the libraries of the web build, for WebAssembly, built
# with emcc from Debian's own source packages: zlib, libpng and giflib into
# DIR/prefix (tools/debian-source-libs.sh), and for the page's texture maker
# libimagequant, with stb's resizer from the machine's own libstb-dev headers,
# into DIR/maker/prefix (include/, lib/). Finished prefixes are kept, so a
# second call does nothing.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/tools/debian-source-libs.sh" "$1" emcc emar
dir=$(mkdir -p "$1/maker" && cd "$1/maker" && pwd)
prefix=$dir/prefix
stb=/usr/include/stb
# A prefix built by this very script, with this libstb-dev, is kept.
key="libimagequant $(sha256sum <"$0" | cut -c 1-16) libstb-dev $(dpkg-query -W -f='${Version}' libstb-dev)"
[ "$(head -n 1 "$prefix/ready" 2>/dev/null)" = "$key" ] && exit 0
jobs=${JOBS:-$(nproc)}

"$here/tools/debian-source.sh" "$dir" libimagequant
liq=$(echo "$dir"/src/libimagequant-*/)
[ -f "$liq/libimagequant.h" ] && [ -f "$stb/stb_image_resize.h" ] || { echo "wasm-libs: libimagequant's source or stb's resizer did not arrive" >&2; exit 1; }

# Built in a scratch prefix and moved into place at the end, so an interrupted
# build leaves nothing that looks finished.
work=$dir/prefix.partial
rm -rf "$work" && mkdir -p "$work/include/stb" "$work/lib" "$work/obj/liq" "$work/obj/stb"
compile() { # compile OBJDIR FLAG... -- SOURCE...
  local out=$1 flags=(-O2 -ffp-contract=off); shift
  while [ "$1" != -- ]; do flags+=("$1"); shift; done; shift
  printf '%s\n' "$@" | xargs -P "$jobs" -I{} sh -c 'emcc "$@" -c "$0" -o "'"$out"'/$(basename "$0" .c).o"' {} "${flags[@]}"
}
echo "building libimagequant and stb's resizer for WebAssembly" >&2
# libimagequant as Debian builds it for amd64 (its configure with --enable-sse:
# -O3, no math errno, the SSE colour distance), so that the page's texture
# maker chooses the very palette the native one does: WebAssembly's SIMD
# stands in for SSE, adding the three channels in the same order as on amd64
# (the scalar code adds them in another order). Its test for SSE asks the CPU
# unless the target is x86-64; here SIMD is known to be there.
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
printf '#define STB_IMAGE_RESIZE_IMPLEMENTATION\n#include <stb_image_resize.h>\n' >"$work/obj/stb/stb_image_resize.c"
compile "$work/obj/stb" -I"$stb" -- "$work/obj/stb/stb_image_resize.c"
emar rcs "$work/lib/libstb_image_resize.a" "$work"/obj/stb/stb_image_resize.o
cp "$stb/stb_image_resize.h" "$work/include/stb/"
rm -rf "$work/obj"
{ echo "$key"; basename "$liq"; } >"$work/ready"
rm -rf "$prefix" && mv "$work" "$prefix"
