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
# (BMP and TGA, and the files to refuse, in the maker's unit tests.)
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

# Ctrl-C, Ctrl-\, a hangup or a kill while the texture is being written
# leaves nothing behind; a finished texture has what a new file gets under
# the umask. The tool is caught with its texture open: the preview is a FIFO
# that no one reads yet. (A job started with & has SIGINT and SIGQUIT ignored,
# as a shell without job control starts it: env gives the default back.)
mkfifo preview.fifo
waiting_for_reader() { grep -qx wait_for_partner "/proc/$1/wchan" 2>/dev/null; }
for mask in 022 077; do
  (umask $mask; exec "$maker" photo.png masked.png)
  check "umask $mask: the texture's mode is that of a new file" \
    test "$(stat -c %a masked.png)" = "$(printf '%o' $((0666 & ~0$mask)))"
  rm -f masked.png
  for signal in INT TERM HUP QUIT; do
    (umask $mask; ulimit -c 0; exec env --default-signal=$signal "$maker" --preview preview.fifo photo.png cut.png 2>/dev/null) &
    pid=$!
    wait_for 30 waiting_for_reader $pid
    check "SIG$signal, umask $mask: the texture was being written under a temporary name" sh -c 'ls -A | grep -q "^\.cut\.png\."'
    kill -$signal $pid
    wait_at_most 10 $pid
    rc=$?
    check "SIG$signal, umask $mask: ends as the signal does (status $rc)" test $rc -eq $((128 + $(kill -l $signal)))
    check "SIG$signal, umask $mask: nothing left behind" test -z "$(ls -A | grep cut)"
  done
done
# Under nohup (SIGHUP ignored from the start) a hangup is no reason to stop.
(trap '' HUP; exec "$maker" --preview preview.fifo photo.png hup.png) &
pid=$!
wait_for 30 waiting_for_reader $pid
kill -HUP $pid
sleep 0.2
cat preview.fifo >hup-preview.png
wait_at_most 30 $pid
check "SIGHUP ignored from the start: the texture is made all the same (status $?)" is_texture hup.png
check "SIGHUP ignored from the start: so is the preview" \
  test "$(identify -format '%w %h' hup-preview.png 2>/dev/null)" = "320 200"
# Once the preview is drawn, Ctrl-C still ends the run: here the texture goes
# to a FIFO with no reader, after the preview is made.
(exec env --default-signal=INT "$maker" --preview late-preview.png photo.png preview.fifo 2>/dev/null) &
pid=$!
wait_for 30 waiting_for_reader $pid
kill -INT $pid
wait_at_most 10 $pid
rc=$?
check "Ctrl-C after the preview is drawn: ends the run (status $rc)" test $rc -eq 130
check "Ctrl-C after the preview is drawn: no preview left" test -z "$(ls -A | grep late-preview)"
check "Ctrl-C after the preview is drawn: the FIFO is still a FIFO" test -p preview.fifo
rm -f preview.fifo hup.png hup-preview.png

# The texture on standard output, and a failed write (a file-size limit; the
# tool ignores SIGXFSZ, so the write says why): status 1, nothing left.
"$maker" photo.png - >dash.png 2>err.txt
check "OUT -: the texture on standard output (status $?)" is_texture dash.png
rm dash.png
(ulimit -f 8; exec "$maker" photo.png big.png) >out.txt 2>err.txt
rc=$?
check "failed write: status 1 (was $rc), one line" test $rc -eq 1 -a "$(wc -l <err.txt)" -eq 1
check "failed write: says why" grep -qx 'vormistale-texture: cannot write big.png: File too large' err.txt
check "failed write: nothing left" test -z "$(ls -A | grep big)"

echo "not a picture" >words.png
python3 -c 'import struct,zlib,sys
c=lambda t,d: struct.pack(">I",len(d))+t+d+struct.pack(">I",zlib.crc32(t+d))
open("zero.png","wb").write(b"\x89PNG\r\n\x1a\n"+c(b"IHDR",struct.pack(">IIBBBBB",0,0,8,2,0,0,0))+c(b"IEND",b""))'
echo text >plain
cp photo.jpg kept.jpg
ln -s photo.jpg soft.jpg
ln photo.jpg hard.jpg
before=$(ls -A | sort)
refused "no arguments"
refused "one file name" photo.png
refused "three file names" photo.png a.png b.png
refused "unknown option" --shiny photo.png x.png
check "unknown option: named" grep -q "unknown option --shiny " err.txt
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
refused "a texture as a folder" photo.jpg .
check "a texture as a folder: says so" grep -qx 'vormistale-texture: cannot write .: it is a folder' err.txt
refused "OUT the picture itself" photo.jpg photo.jpg
check "OUT the picture itself: says so" grep -qx 'vormistale-texture: photo.jpg is the picture itself (IN): give OUT another name' err.txt
refused "OUT a link to the picture" photo.jpg soft.jpg
refused "OUT a hard link of the picture" photo.jpg hard.jpg
refused "the picture through a link, OUT the picture" soft.jpg photo.jpg
refused "the preview the picture itself" --preview hard.jpg photo.jpg x.png
refused "the preview the texture through a link" --preview soft.jpg photo.png photo.jpg
check "the picture is untouched by all of them" cmp -s photo.jpg kept.jpg
check "the link is still a link" test -L soft.jpg
check "nothing left behind by the refusals" test "$(ls -A | sort)" = "$before"
[ "$failures" -eq 0 ]
