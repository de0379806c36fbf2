#!/usr/bin/env bash
# vormistale-texture as a user calls it: pictures of every common kind become
# textures the demo runs with; bad pictures, places and arguments are refused
# in one line with status 2 and leave no file behind.
set -u
build=$(cd "$1" && pwd) source=$(cd "$2" && pwd)
maker=$build/vormistale-texture shot=$build/vormistale-shot
[ -x "$maker" ] || { echo "skipped: no vormistale-texture in this build"; exit 77; }
work=$(mktemp -d /tmp/texture-cli.XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
. "$source/tests/e2e/lib/common.sh"
tool=$maker
# The PLTE chunk's length / 3: the palette entries of a PNG.
palette_entries() {
  python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(); i=d.find(b"PLTE"); print(struct.unpack(">I", d[i-4:i])[0] // 3 if i > 0 else 0)' "$1"
}
is_texture() { # 256 x 256, 8-bit palette indices, 256 entries
  test "$(identify -format '%w %h %[png:IHDR.color-type-orig] %[png:IHDR.bit-depth-orig]' "$1" 2>/dev/null)" = "256 256 3 8" &&
    test "$(palette_entries "$1")" -eq 256
}

convert -seed 7 -size 160x120 plasma:fractal photo.png
convert photo.png -quality 85 photo.jpg
convert photo.png -colors 64 photo.gif
convert photo.png -depth 16 -alpha set -channel A -fx 'i/w' +channel photo16-alpha.png
convert photo.png -colorspace gray -depth 8 grey.png
convert photo.png -colors 200 -type Palette photo-palette.png
# (BMP and TGA are read by the same decoder; the unit tests read them too.)
for picture in photo.png photo.jpg photo.gif photo16-alpha.png grey.png photo-palette.png; do
  "$maker" "$picture" "out-$picture.png" >out.txt 2>err.txt
  rc=$?
  check "$picture: status 0, nothing said" test $rc -eq 0 -a ! -s out.txt -a ! -s err.txt
  check "$picture: a 256 x 256 texture of 256 colours" is_texture "out-$picture.png"
done

"$maker" --preview preview.png photo.jpg texture.png
mkdir demo && cp texture.png demo/texture.png
(cd demo && "$shot" 2386360 frame.png >out.txt 2>err.txt)
check "the demo's frame capture takes the texture without a word" test $? -eq 0 -a ! -s demo/out.txt -a ! -s demo/err.txt
check "--preview: the frame the demo draws at two seconds" cmp -s preview.png demo/frame.png

"$maker" --fit stretch --tile --dither 0 --stats --preview preview2.png photo.png all.png >out.txt 2>err.txt
check "every option at once: status 0" test $? -eq 0 -a ! -s err.txt
check "--stats: the two figures, each beside the plain way's" \
  test "$(grep -cE '^(shade|image) error [0-9.]+, plain [0-9.]+ \([0-9]+ %\)$' out.txt)" = 2
check "--preview: the demo's 320 x 200 frame" \
  test "$(identify -format '%w %h' preview2.png 2>/dev/null)" = "320 200"
"$maker" --help >out.txt 2>err.txt
check "--help: status 0, usage on stdout" test $? -eq 0 -a ! -s err.txt
check "--help: says how" grep -q '^usage: vormistale-texture' out.txt

echo "not a picture" >words.png
python3 -c 'import struct,zlib,sys
c=lambda t,d: struct.pack(">I",len(d))+t+d+struct.pack(">I",zlib.crc32(t+d))
open("zero.png","wb").write(b"\x89PNG\r\n\x1a\n"+c(b"IHDR",struct.pack(">IIBBBBB",0,0,8,2,0,0,0))+c(b"IEND",b""))'
echo text >plain
before=$(ls | sort)
refused "no arguments"
refused "one file name" photo.png
refused "three file names" photo.png a.png b.png
refused "unknown option" --shiny photo.png x.png
refused "--fit of another kind" --fit crop photo.png x.png
refused "--dither above 1" --dither 1.5 photo.png x.png
refused "--dither not a number" --dither lots photo.png x.png
refused "--preview without a file" photo.png x.png --preview
refused "a missing picture" missing.png x.png
refused "a folder as the picture" demo x.png
refused "not a picture" words.png x.png
refused "a picture of no pixels" zero.png x.png
refused "a texture under a plain file" photo.png plain/x.png
refused "a preview under a plain file" --preview plain/p.png photo.png x.png
refused "a texture in a folder that does not exist" photo.png nowhere/x.png
check "nothing left behind by the refusals" test "$(ls | sort)" = "$before"
[ "$failures" -eq 0 ]
