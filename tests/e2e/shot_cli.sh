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

# A frame is written whole or not at all: a write that fails part-way (files
# limited to 1 kB, SIGXFSZ ignored so that the write says why) leaves the
# earlier file at that name as it was, and no temporary file.
cp one.png kept.png
limited() { (trap '' XFSZ; ulimit -f 1; exec "$shot" "$@"); }
tool=limited refused "a write that fails part-way" 0 one.png
check "failed write: the earlier one.png is untouched" cmp -s one.png kept.png
check "failed write: no temporary file left" test -z "$(ls -A | grep '^\.')"
rm kept.png

# Ctrl-C in the middle of a long series: status 130, whole frames only, no temporary file.
"$shot" --frames 100000 --fps 70 long 2>/dev/null &
pid=$!
wait_for 20 test -e long/frame-00020.png
kill -INT $pid
wait $pid
rc=$?
check "interrupted series: ends as SIGINT does (status $rc)" test $rc -eq 130
check "interrupted series: no temporary file left" test -z "$(ls -A long | grep '^\.')"
last=$(ls long | tail -n 1)
check "interrupted series: the last frame ($last) is a whole PNG" \
  sh -c 'identify -regard-warnings "$1" >/dev/null 2>&1' _ "long/$last"
rm -rf long

refused "no arguments"
refused "ticks not a number" 12abc x.png
refused "ticks beyond 64 bits" 9223372036854775808 x.png
refused "series of zero frames" --frames 0 --fps 25 d
refused "fps not a number" --frames 2 --fps fast d
refused "unknown option" --frame 2 --fps 25 d
refused "too many arguments" 1 2 3
refused "ticks with a leading blank" " 5" x.png
refused "empty ticks" "" x.png
echo text >plain
refused "file under a plain file" 0 plain/x.png
refused "series under a plain file" --frames 1 --fps 25 plain/d
check "no PNG left behind" test ! -e x.png
[ "$failures" -eq 0 ]
