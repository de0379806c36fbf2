#!/usr/bin/env bash
# vormistale-shot as a user calls it: one frame, a numbered series, and the
# refusals of bad arguments and unwritable places (one line, status 2).
set -u
build=$(cd "$1" && pwd) source=$(cd "$2" && pwd)
shot=$build/vormistale-shot
work=$(mktemp -d /tmp/shot-cli.XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
cp "$source/assets/texture.png" texture.png  # the default texture, read as a user's file
. "$source/tests/e2e/lib/common.sh"
tool=$shot

"$shot" 2386360 one.png >out.txt 2>err.txt
check "one frame: status 0" test $? -eq 0
check "one frame: nothing said" test ! -s out.txt -a ! -s err.txt
check "one frame: a 320x200 palette PNG" \
  test "$(identify -format '%w %h %[png:IHDR.color-type-orig] %[png:IHDR.bit-depth-orig]' one.png 2>/dev/null)" = "320 200 3 8"

"$shot" --frames 3 --fps 25 series >out.txt 2>err.txt
check "series: status 0" test $? -eq 0
check "series: frames 0 to 2 written" test -s series/frame-00000.png -a -s series/frame-00001.png -a -s series/frame-00002.png
check "series: no frame 3" test ! -e series/frame-00003.png
# frame i is the frame at i * 1193180 / 25 ticks
"$shot" 47727 single.png
check "series: frame 1 is the frame at 47727 ticks" cmp -s series/frame-00001.png single.png
"$shot" 0 zero.png
check "series: frame 0 is the frame at 0 ticks" cmp -s series/frame-00000.png zero.png

"$shot" 2386360 - >dash.png 2>err.txt
check "OUT -: the frame on standard output, status $?" cmp -s dash.png one.png
rm dash.png

# A frame is written whole or not at all: a write that fails part-way (files
# limited to 1 kB; the tool ignores SIGXFSZ, so the write says why) is status
# 1 and leaves the earlier file at that name as it was, and no temporary file.
cp one.png kept.png
(ulimit -f 1; exec "$shot" 0 one.png) >out.txt 2>err.txt
rc=$?
check "failed write: status 1 (was $rc), one line" test $rc -eq 1 -a "$(wc -l <err.txt)" -eq 1
check "failed write: says why" grep -qx 'vormistale-shot: cannot write one.png: File too large' err.txt
check "failed write: the earlier one.png is untouched" cmp -s one.png kept.png
check "failed write: no temporary file left" test -z "$(ls -A | grep '^\.')"
rm kept.png

# Ctrl-C or Ctrl-\ in the middle of a long series: the signal's status, whole
# frames only, no temporary file. (A job started with & has SIGINT and SIGQUIT
# ignored, as a shell without job control starts it: env gives the default
# back, as an interactive shell would.)
for signal in INT QUIT; do
  (ulimit -c 0; exec env --default-signal=$signal "$shot" --frames 100000 --fps 70 long 2>/dev/null) &
  pid=$!
  wait_for 20 test -e long/frame-00020.png
  kill -$signal $pid
  wait_at_most 10 $pid
  rc=$?
  check "interrupted series, SIG$signal: ends as the signal does (status $rc)" test $rc -eq $((128 + $(kill -l $signal)))
  check "interrupted series, SIG$signal: no temporary file left" test -z "$(ls -A long | grep '^\.')"
  last=$(ls long | tail -n 1)
  check "interrupted series, SIG$signal: the last frame ($last) is a whole PNG" \
    sh -c 'identify -regard-warnings "$1" >/dev/null 2>&1' _ "long/$last"
  rm -rf long
done

# A texture that cannot be used is named in the tool's own name.
mkdir broken && echo "not a picture" >broken/texture.png
(cd broken && "$shot" 0 x.png >out.txt 2>err.txt)
check "unusable texture: status 1" test $? -eq 1
check "unusable texture: the tool's own name" grep -q '^vormistale-shot: texture.png cannot be used' broken/err.txt
check "unusable texture: no other program's name" test -z "$(grep '^vormistale:' broken/err.txt)"
check "unusable texture: no frame" test ! -e broken/x.png
rm -rf broken

refused "no arguments"
refused "ticks not a number" 12abc x.png
refused "ticks beyond 64 bits" 9223372036854775808 x.png
refused "series of zero frames" --frames 0 --fps 25 d
refused "fps not a number" --frames 2 --fps fast d
refused "unknown option" --frame 2 --fps 25 d
check "unknown option: named" grep -q "unknown option --frame " err.txt
refused "an unknown option alone" --bogus
check "an unknown option alone: named" grep -q "unknown option --bogus " err.txt
refused "a series without --fps" --frames 5 d
check "a series without --fps: says so" grep -q -- "--frames N needs --fps F" err.txt
refused "--fps without a value" --frames 5 d --fps
check "--fps without a value: says so" grep -q -- "--fps needs a value" err.txt
refused "TICKS without OUT.png" 5
check "TICKS without OUT.png: says so" grep -q "no OUT.png given" err.txt
cp texture.png kept.png
refused "OUT is the texture the frames are drawn from" 0 texture.png
check "OUT the texture: the texture is untouched" cmp -s texture.png kept.png
ln -s texture.png link.png
refused "OUT a link to the texture" 0 link.png
check "OUT a link to the texture: the texture is untouched" cmp -s texture.png kept.png
rm kept.png link.png
# DIR is made as mkdir makes it: the last folder only.
refused "a series in a folder whose parent does not exist" --frames 1 --fps 25 missing/d
check "a series in a missing parent: says so" grep -q "cannot make the folder missing/d: missing does not exist" err.txt
check "a series in a missing parent: no folder made" test ! -e missing
refused "too many arguments" 1 2 3
refused "ticks with a leading blank" " 5" x.png
refused "empty ticks" "" x.png
echo text >plain
refused "file under a plain file" 0 plain/x.png
refused "series under a plain file" --frames 1 --fps 25 plain/d
check "no PNG left behind" test ! -e x.png
[ "$failures" -eq 0 ]
